/*
 * Moves a DefectRecord to and from the engine's row forms and builds the defect SELECT text.
 * kFields gives each field's column name and kind by index, and VisitDefectFields visits the
 * struct members under the same indices, so the two must list fields in the same order. Column
 * names, row specs and the select all follow that order. Reading sets each field's state to
 * Present or Null, and writing leaves out fields marked Ignore.
 */
#include "DefectRecord.h"

#include <QStringList>
#include <algorithm>
#include <type_traits>

namespace quil {
namespace {

struct FieldInfo {
    const char* column;
    db::FieldKind kind;
};

// Entry i holds the column name and engine kind of the member that VisitDefectFields passes as
// index i.
constexpr FieldInfo kFields[kDefectFieldCount] = {
    {"Closed", db::FieldKind::Real},         {"Comments", db::FieldKind::Text},
    {"ComponentID", db::FieldKind::Integer}, {"Defect_ID", db::FieldKind::Integer},
    {"Description", db::FieldKind::Text},    {"FixedBuild", db::FieldKind::Integer},
    {"FoundBuild", db::FieldKind::Integer},  {"FromID", db::FieldKind::Integer},
    {"History", db::FieldKind::Text},        {"Modified", db::FieldKind::Real},
    {"Opened", db::FieldKind::Real},         {"PriorityID", db::FieldKind::Integer},
    {"SeverityID", db::FieldKind::Integer},  {"StatusID", db::FieldKind::Integer},
    {"Subject", db::FieldKind::Text},        {"ToID", db::FieldKind::Integer},
    {"lastread", db::FieldKind::Real},       {"foundversion", db::FieldKind::Text},
    {"fixedversion", db::FieldKind::Text},
};

// Visits every field of the record with its index, in field order.
template <typename Record, typename Visit> void ForEachField(Record& r, Visit visit) {
    VisitDefectFields(visit, r);
}

// A null date reads as EmptyDate, a null number as 0 and a null text as empty.
void Assign(double& field, const db::Record& row, int i) {
    field = row.IsNull(i) ? DefectRecord::EmptyDate : row.Real(i);
}
void Assign(qint32& field, const db::Record& row, int i) {
    field = row.IsNull(i) ? 0 : qint32(row.Integer(i));
}
void Assign(QString& field, const db::Record& row, int i) {
    field = row.IsNull(i) ? QString() : row.Text(i);
}

void Store(db::Record& row, int i, double value) {
    row.SetReal(i, value);
}
void Store(db::Record& row, int i, qint32 value) {
    row.SetInteger(i, value);
}
void Store(db::Record& row, int i, const QString& value) {
    row.SetText(i, value);
}

} // namespace

void ClearRecord(DefectRecord& record) {
    record = DefectRecord{};
}

QStringList DefectColumnNames() {
    QStringList names;
    for (const FieldInfo& field : kFields)
        names << QString::fromLatin1(field.column);
    return names;
}

QString DefectListSource() {
    return QStringLiteral(
        "defectlist"
        " LEFT JOIN component AS Component ON Component.component_id = defectlist.componentid"
        " LEFT JOIN priority AS Priority ON Priority.priority_id = defectlist.priorityid"
        " LEFT JOIN severity AS Severity ON Severity.severity_id = defectlist.severityid"
        " LEFT JOIN status AS Status ON Status.status_id = defectlist.statusid"
        " LEFT JOIN stakeholder AS [To] ON [To].stakeholder_id = defectlist.toid"
        " LEFT JOIN stakeholder AS [From] ON [From].stakeholder_id = defectlist.fromid");
}

QString RecordSelect() {
    QString select = QStringLiteral(" \tSELECT ");
    const QStringList names = DefectColumnNames();
    for (int i = 0; i < names.size(); ++i)
        select += QStringLiteral("\t\t") + names[i] + (i + 1 < names.size() ? ", " : " ");
    return select + QStringLiteral("\t\tFROM ") + DefectListSource() + QLatin1Char(' ');
}

db::Record DefectRowSpec() {
    std::vector<db::FieldSpec> specs;
    for (const FieldInfo& field : kFields)
        specs.push_back({QString::fromLatin1(field.column), field.kind, 0});
    return db::Record(std::move(specs));
}

void ReadDefect(const db::Record& row, DefectRecord& record) {
    // Clearing first leaves every state Present. Only fields missing from the row or null there
    // are then marked Null, and they keep their cleared value.
    ClearRecord(record);
    ForEachField(record, [&](int i, auto& field) {
        // Columns are found by name, so the row may hold them in any order or hold extra ones.
        const int column = row.IndexOf(QString::fromLatin1(kFields[i].column));
        if (column < 0 || row.IsNull(column)) {
            record.state[i] = FieldState::Null;
            return;
        }
        Assign(field, row, column);
    });
}

void ReadDefectRow(const db::Query& query, DefectRecord& record) {
    // Unlike ReadDefect, this reads by position, so query column i must hold field i.
    ForEachField(record, [&](int i, auto& field) {
        const QVariant value = query.Value(i);
        const bool isNull = value.isNull();
        record.state[i] = isNull ? FieldState::Null : FieldState::Present;
        using Field = std::decay_t<decltype(field)>;
        // The field's type picks the conversion at compile time: text, date, or a 64-bit number
        // narrowed to qint32.
        if constexpr (std::is_same_v<Field, QString>)
            field = isNull ? QString() : value.toString();
        else if constexpr (std::is_same_v<Field, double>)
            field = isNull ? DefectRecord::EmptyDate : value.toDouble();
        else
            field = isNull ? 0 : qint32(value.toLongLong());
    });
}

db::Record DefectRowToWrite(const DefectRecord& record) {
    std::vector<db::FieldSpec> specs;
    std::vector<int> fields;
    // The first pass gives the row a column for each field not marked Ignore and records which
    // field each column holds. For example, with only Comments (1) ignored, field 2 lands in row
    // column 1.
    for (int i = 0; i < kDefectFieldCount; ++i) {
        if (record.state[i] == FieldState::Ignore)
            continue;
        specs.push_back({QString::fromLatin1(kFields[i].column), kFields[i].kind, 0});
        fields.push_back(i);
    }
    db::Record row(std::move(specs));
    ForEachField(record, [&](int i, const auto& field) {
        const auto at = std::find(fields.begin(), fields.end(), i);
        if (at == fields.end())
            return;
        // The row position is the field's place in that list, found by a linear search.
        Store(row, int(at - fields.begin()), field);
    });
    return row;
}

} // namespace quil
