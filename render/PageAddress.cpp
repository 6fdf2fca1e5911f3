/*
 * Turns stored page text into a URL by checking in order: empty text, then an address with a
 * scheme, then a file path, and otherwise user input.
 */
#include "PageAddress.h"

#include "MediaPath.h"

namespace pageaddress {

QUrl ToUrl(const std::string& address)
{
    const QString text = QString::fromStdString(address).trimmed();
    if (text.isEmpty())
        return {};
    if (mediapath::IsAddress(address))
        return QUrl(text);
    if (mediapath::IsFilePath(address))
        return QUrl::fromLocalFile(text);
    return QUrl::fromUserInput(text);
}

} // namespace pageaddress
