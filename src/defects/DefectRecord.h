#pragma once

#include "storage/DbQuery.h"
#include "storage/DbRecord.h"

#include <QString>
#include <array>

namespace quil {

// The fields of a defect in the order of the record select.
enum class DefectField {
    Closed,
    Comments,
    ComponentID,
    Defect_ID,
    Description,
    FixedBuild,
    FoundBuild,
    FromID,
    History,
    Modified,
    Opened,
    PriorityID,
    SeverityID,
    StatusID,
    Subject,
    ToID,
    lastread,
    foundversion,
    fixedversion,
};
constexpr int kDefectFieldCount = 19;

// Whether a field's value was present or null when read; Ignore keeps a field out of a write.
enum class FieldState { Present, Null, Ignore };

// Text limits in characters, as the form and the history enforce them. A stored text is read
// whole, whatever its length.
namespace limits {
constexpr int kLongText = 7999; // description, details and history
constexpr int kSubject = 255;
constexpr int kVersion = 10;
} // namespace limits

// One defect as the document holds it. Dates are automation dates; 0 (EmptyDate) is no date.
struct DefectRecord {
    static constexpr double EmptyDate = 0.0;

    double Closed = EmptyDate;
    QString Comments;
    qint32 ComponentID = 0;
    qint32 Defect_ID = 0;
    QString Description;
    qint32 FixedBuild = 0;
    qint32 FoundBuild = 0;
    qint32 FromID = 0;
    QString History;
    double Modified = EmptyDate;
    double Opened = EmptyDate;
    qint32 PriorityID = 0;
    qint32 SeverityID = 0;
    qint32 StatusID = 0;
    QString Subject;
    qint32 ToID = 0;
    double lastread = EmptyDate;
    QString foundversion;
    QString fixedversion;

    // The value bound to the "?" of the query that reads one defect by id.
    qint32 defectIdParameter = 0;
    std::array<FieldState, kDefectFieldCount> state{};

    FieldState& State(DefectField field) { return state[static_cast<int>(field)]; }
    FieldState State(DefectField field) const { return state[static_cast<int>(field)]; }
    bool operator==(const DefectRecord&) const = default;
};

// Visits the same field of each record in turn, in field order: visit(index, field...).
template <typename Visit, typename... Records> void VisitDefectFields(Visit visit, Records&... r) {
    visit(0, r.Closed...);
    visit(1, r.Comments...);
    visit(2, r.ComponentID...);
    visit(3, r.Defect_ID...);
    visit(4, r.Description...);
    visit(5, r.FixedBuild...);
    visit(6, r.FoundBuild...);
    visit(7, r.FromID...);
    visit(8, r.History...);
    visit(9, r.Modified...);
    visit(10, r.Opened...);
    visit(11, r.PriorityID...);
    visit(12, r.SeverityID...);
    visit(13, r.StatusID...);
    visit(14, r.Subject...);
    visit(15, r.ToID...);
    visit(16, r.lastread...);
    visit(17, r.foundversion...);
    visit(18, r.fixedversion...);
}

// Whether the two records hold the same value in every field; what was read or is to be
// written of them does not count.
inline bool SameFieldValues(const DefectRecord& a, const DefectRecord& b) {
    bool same = true;
    VisitDefectFields([&same](int, const auto& x, const auto& y) { same = same && x == y; }, a, b);
    return same;
}

// Sets every field to zero, empty or EmptyDate, and every state to present.
void ClearRecord(DefectRecord& record);

// The column list of the record select, in field order.
QStringList DefectColumnNames();

// The joined tables behind every defect query. The list, record, template and export queries
// run over it rather than over the stored view, so that the aliases Status, Priority,
// Severity, Component, [To] and [From] can be named in sort keys and filters.
QString DefectListSource();

// " \tSELECT \t\tClosed, ... \t\tFROM " and the source, followed by one blank: the record
// select, to which a WHERE clause or an ORDER BY is appended.
QString RecordSelect();

// Moves a defect between the record and the engine's row form. A null value arrives as 0,
// as the empty text or as EmptyDate (and is written back so); fields marked Ignore are left
// out of the row.
db::Record DefectRowSpec();
void ReadDefect(const db::Record& row, DefectRecord& record);
// Reads the current row of a query that selects the record's columns in field order.
void ReadDefectRow(const db::Query& query, DefectRecord& record);
db::Record DefectRowToWrite(const DefectRecord& record);

} // namespace quil
