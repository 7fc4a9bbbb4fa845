#include <ostream>

#include "cli/commands.h"
#include "localisation/translate.h"
#include "platform/files.h"
#include "sysdesc/pathtext.h"

namespace dovev::cli {

int RunTranslate(const Args& args, std::ostream& out, std::ostream& err)
{
    std::string langFile = AddBackslash(platform::ExeDir()) + "KLV.LNG";
    std::size_t i = 0;
    if (i < args.size() && args[i] == "--lang") {
        if (i + 1 >= args.size())
            return Usage(err, "--lang needs a file");
        langFile = args[i + 1];
        i += 2;
    }
    if (i >= args.size())
        return Usage(err, "translate needs at least one text");
    // Load errors as the program shows them, one line each on standard error.
    SetSysMessageHandler([&err](std::string_view text, std::string_view) { err << text << '\n'; });
    const bool loaded = StartLocalisationFrom(langFile);
    SetSysMessageHandler({});
    // The texts still go through the built-in tables, but a file that was asked for and not
    // loaded is a failure.
    for (; i < args.size(); ++i)
        out << TranslateMsg(args[i]) << '\n';
    return loaded ? 0 : 1;
}

}  // namespace dovev::cli
