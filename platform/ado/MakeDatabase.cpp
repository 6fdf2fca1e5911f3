// suite-mkdb OUT.dcm SCRIPT.sql...: builds a database file from SQL text, for the build's shipped files.
// The file is written under a temporary name and renamed into place, readable by its owner only.
#include "Connection.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.dcm SCRIPT.sql...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    ::unlink(tmp.c_str());
    try {
        ado::Connection::CreateFile(tmp);
        ado::Connection c(tmp);
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i]);
            if (!in)
                throw ado::Error(ado::kErrFileNotFound, std::string("cannot read ") + argv[i]);
            std::stringstream ss;
            ss << in.rdbuf();
            c.ExecuteScript("BEGIN;\n" + ss.str() + "\nCOMMIT;");
        }
        c.Close();
        if (std::rename(tmp.c_str(), out.c_str()) != 0)
            throw ado::Error(ado::kErrFail, "cannot rename " + tmp);
    } catch (const ado::Error& e) {
        ::unlink(tmp.c_str());
        std::fprintf(stderr, "suite-mkdb: %s: %s\n", out.c_str(), e.what());
        return 1;
    }
    return 0;
}
