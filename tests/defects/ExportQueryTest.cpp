/*
 * Runs on each engine from test::BothEngines against a new database. It first compares the export
 * query built by ExportQueryText with the stored DefectListQuery view, then writes a text export
 * and checks its header and rows. SetUp creates database_ and opens session_. Columns opens a
 * query and reads its column names and, if asked, their declared types.
 */
#include "defects/ExportQuery.h"
#include "export/ListExport.h"
#include "support/EngineDatabase.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include "storage/DbFiles.h"
#include "storage/DbQuery.h"
#include "storage/SchemaSetup.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <optional>

namespace quil {
namespace {

// A new database on the engine of the test.
class ExportQueryTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        QUILLON_SKIP_WITHOUT_SERVER(GetParam());
        // database_ is optional so that it is built only here, after the skip macro, from the
        // engine and the test folder.
        database_.emplace(GetParam(), folder_);
        ASSERT_EQ(session_.Open(database_->Address()), hr::Ok);
    }

    QStringList Columns(const QString& sql, QStringList* declaredTypes = nullptr) {
        db::Query query;
        // A failed Open is recorded but not fatal; the loop then reads whatever column count the
        // query reports.
        EXPECT_EQ(query.Open(session_, sql), hr::Ok) << sql.toStdString();
        QStringList names;
        for (int i = 0; i < query.ColumnCount(); ++i) {
            names << query.ColumnName(i);
            // With no list given, only the names are collected.
            if (declaredTypes)
                *declaredTypes << query.ColumnDeclaredType(i);
        }
        return names;
    }

    test::TestFolder folder_;
    std::optional<test::EngineDatabase> database_;
    db::Session session_;
};

TEST_P(ExportQueryTest, NamesTheColumnsOfTheStoredViewWithTheirTypes) {
    QStringList viewTypes;
    QStringList exportTypes;
    const QStringList view = Columns("SELECT * FROM DefectListQuery", &viewTypes);
    const QStringList exported = Columns(ExportQueryText(BuildListWhere({})), &exportTypes);
    // The export query yields the view's 44 columns with the same names, order and declared types;
    // the written file below shows only 36 of them.
    EXPECT_EQ(exported, view);
    EXPECT_EQ(exportTypes, viewTypes);
    EXPECT_EQ(view.size(), 44);
}

TEST_P(ExportQueryTest, ExportsTheListsRowsWithoutSortOrderAndReadOnlyColumns) {
    ASSERT_EQ(session_.Execute("INSERT INTO stakeholder (stakeholder_id, email, loginname) "
                               "VALUES (1, 'a@x', 'anna')"),
              hr::Ok);
    // Row 2 has status 0 and ids 0, row 3 belongs to stakeholder 5 with status 999; with
    // loggedInId 1 only rows 1 and 2 are expected in the export.
    ASSERT_EQ(
        session_.Execute("INSERT INTO defectlist (defect_id, statusid, subject, fromid, toid) "
                         "VALUES (1, 1, 'visible', 1, 1), (2, 0, 'public template', 0, 0), "
                         "(3, 999, 'draft of someone else', 5, 5)"),
        hr::Ok);
    ListConditions conditions;
    conditions.loggedInId = 1;
    // Descending order puts row 2 on the first data line and row 1 on the second.
    conditions.orderBy = QStringLiteral(" ORDER BY Defect_ID DESC");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteListExport(session_, ExportQueryText(BuildListWhere(conditions)), {}, buffer,
                    ExportFormat::Text);
    // Each line ends in "\r" before the split on '\n', and the final line feed leaves an empty
    // last piece, hence four pieces: header, two rows, and empty.
    const QList<QByteArray> lines = buffer.data().split('\n');
    ASSERT_EQ(lines.size(), 4) << buffer.data().toStdString();
    const QByteArray header =
        "defect_id\tstatusid\tpriorityid\tseverityid\tsubject\tdescription\tcomponentid\t"
        "toid\tfromid\tfoundbuild\tfixedbuild\tcomments\thistory\topened\tmodified\tclosed\t"
        "lastread\tfoundversion\tfixedversion\tcomponent_id\tcomponent\tpriority_id\t"
        "priority\tseverity_id\tseverity\tstatus_id\tstatus\tstatusdescription\t"
        "To.stakeholder_id\tTo.email\tTo.displayname\tTo.loginname\tFrom.stakeholder_id\t"
        "From.email\tFrom.displayname\tFrom.loginname\r";
    // Both engines give the joined columns' names in the same case: a team's export does not
    // change when it moves to a server.
    EXPECT_EQ(lines[0], header);
    EXPECT_TRUE(lines[1].startsWith("2\t0\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("1\t1\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("\tvisible\t"));
    // Row 1 ends with its From stakeholder: id 1, mail a@x, an empty display name, and login anna.
    EXPECT_TRUE(lines[2].endsWith("\t1\ta@x\t\tanna\r")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportQueryTest, test::BothEngines(), test::EngineName);

} // namespace
} // namespace quil
