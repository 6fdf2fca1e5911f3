#pragma once
// The address a web view loads for a text the suite stores: a file path (absolute, or holding a
// backslash) becomes a file URL, a text with "://" is taken as it is, anything else as typed into an
// address bar ("www.example.com" is a web address). The empty text gives an empty URL.
#include <QUrl>

#include <string>

namespace pageaddress {

QUrl ToUrl(const std::string& address);

} // namespace pageaddress
