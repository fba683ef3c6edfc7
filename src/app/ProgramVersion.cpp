/*
 * Joins the application title with the major, minor and build numbers; 2, 0 and 7 give "<title>
 * Version 2.0 build 7".
 */
#include "ProgramVersion.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/ProgramVersionNumbers.h"

namespace quil {

QString ProgramVersionText() {
    return QStringLiteral("%1 Version %2.%3 build %4")
        .arg(MessageText(msg::ApplicationTitle))
        .arg(version::kMajor)
        .arg(version::kMinor)
        .arg(version::kBuild);
}

} // namespace quil
