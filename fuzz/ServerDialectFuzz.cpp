// A statement or a stored condition on its way to the server.
#include "FuzzInput.h"
#include "storage/ServerDialect.h"

namespace {

// Only bracketed names, parameters and LIKE are translated.
bool HasNothingToTranslate(const QString& sql) {
    return !sql.contains(u'[') && !sql.contains(u'?') &&
           !sql.contains(QStringLiteral("like"), Qt::CaseInsensitive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = quil::fuzz::Text(data, size);
    const QString translated = quil::db::TranslateForServer(sql);
    if (HasNothingToTranslate(sql))
        quil::fuzz::Require(translated == sql,
                            "a text without anything to translate passes as it is");
    return 0;
}
