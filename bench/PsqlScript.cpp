#include "PsqlScript.h"

#include "storage/ServerDialect.h"

#include <QStringList>

namespace quil::bench {
namespace {

// A value as the program's session sends it (text of no stated type, see ServerParams), as a
// literal of the server's dialect: with standard strings, only quotes are doubled.
QString Literal(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    QString text;
    if (value.typeId() == QMetaType::Bool)
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    else if (value.typeId() == QMetaType::Double)
        text = QString::number(value.toDouble(), 'g', 17);
    else
        text = value.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString PsqlScript(const QString& statement, const db::Params& params) {
    const QString translated = db::TranslateForServer(statement);
    if (params.empty())
        return translated + QLatin1Char(';');
    // The server infers each parameter's type from where it stands, as for the program.
    QStringList values;
    for (const QVariant& value : params)
        values << Literal(value);
    return QStringLiteral("PREPARE quillon_statement AS ") + translated +
           QStringLiteral(";\nEXECUTE quillon_statement(") + values.join(QStringLiteral(", ")) +
           QStringLiteral(");");
}

} // namespace quil::bench
