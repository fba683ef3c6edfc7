#include "app/AppCommandLineInfo.h"

#include "base/SystemInfo.h"

#include <QFileInfo>

namespace quil {
namespace {

const QString kAutoLogin = QStringLiteral("autologin");

// The flag without its first "-" or "/"; a second "-" is the usual form of a long option.
QStringView FlagName(const QString& token) {
    return token.startsWith(QLatin1Char('-')) ? QStringView(token).mid(1) : QStringView(token);
}

QString UnknownOption(const QString& option) {
    return QStringLiteral("unknown option '%1'").arg(option);
}

bool IsFlag(const QString& token, QLatin1StringView name) {
    return FlagName(token).compare(name, Qt::CaseInsensitive) == 0;
}

// A leading "/" marks a flag on the command line, but on this system it also starts every
// absolute path: a token counts as a "/" flag only when it names no existing file and holds
// no further separator.
bool IsSlashFlag(const QString& token) {
    return token.size() > 1 && token.startsWith(QLatin1Char('/')) &&
           !token.mid(1).contains(QLatin1Char('/')) && !QFileInfo::exists(token);
}

} // namespace

void CAppCommandLineInfo::ParseParam(const QString& token, bool isFlag, bool /*isLast*/) {
    if (isFlag && IsFlag(token, QLatin1StringView("version"))) {
        showVersion = true;
        return;
    }
    if (isFlag && (IsFlag(token, QLatin1StringView("help")) || token == QLatin1String("h"))) {
        showHelp = true;
        return;
    }
    const QStringView name = FlagName(token);
    if (isFlag && name.left(kAutoLogin.size()).compare(kAutoLogin, Qt::CaseInsensitive) == 0 &&
        name.size() >= kAutoLogin.size()) {
        if (name.size() > kAutoLogin.size() && name.at(kAutoLogin.size()) == QLatin1Char('=')) {
            autoLoginUser = name.mid(kAutoLogin.size() + 1).toString();
        } else {
            const QString user = CurrentUserName();
            if (!user.isEmpty())
                autoLoginUser = user;
        }
        return;
    }
    if (isFlag) {
        if (usageError.isEmpty())
            usageError = UnknownOption(QLatin1Char('-') + token);
        return;
    }
    if (shellCommand == ShellCommand::FileNew) {
        fileName = token;
        shellCommand = ShellCommand::FileOpen;
    }
}

void CAppCommandLineInfo::ParseCommandLine(const QStringList& arguments) {
    // After "--" every argument is a database, even one that starts with "-".
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const bool isLast = i + 1 == arguments.size();
        const bool isFlag =
            !optionsEnded && ((argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) ||
                              IsSlashFlag(argument));
        const bool hadError = !usageError.isEmpty();
        ParseParam(isFlag ? argument.mid(1) : argument, isFlag, isLast);
        // Named as typed, with its own marker.
        if (!hadError && !usageError.isEmpty())
            usageError = UnknownOption(argument);
    }
}

} // namespace quil
