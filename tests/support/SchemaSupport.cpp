/*
 * Test helpers that build databases on the storage layer and read them back as plain text for
 * comparison. Old databases come from a versioned SQL fixture script. New ones come from
 * InitializeDatabase with AskedWorkflow, which takes the workflow choice a ScriptedPrompt was
 * given beforehand. Rows and SchemaDump turn query results and table shapes into string lists and
 * one string, so tests can compare them with EXPECT_EQ. Most failures are recorded with EXPECT, so
 * most helpers carry on and return a path or text even after a step failed.
 */
#include "SchemaSupport.h"

#include "base/Check.h"
#include "base/UserPrompt.h"
#include "storage/DataConnection.h"
#include "storage/DbFiles.h"
#include "storage/DbQuery.h"
#include "storage/Maintenance.h"
#include "storage/SchemaSetup.h"
#include "storage/ScriptRunner.h"
#include "storage/Workflow.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quil::test {

QString BuildOldDatabase(const TestFolder& folder, int version, const QString& name) {
    QFile fixture(QStringLiteral(QUILLON_FIXTURES "/version_%1.sql").arg(version));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixture.fileName().toStdString();
    const QString path = folder.Path(name);
    EXPECT_EQ(db::CreateDatabaseFile(path), hr::Ok);
    db::Session session;
    EXPECT_EQ(session.Open(path), hr::Ok);
    // A failing fixture statement would show a box, which the scripted prompt refuses.
    EXPECT_TRUE(RunScript(session, fixture.readAll(), false));
    // Starts at -1 so that a read that sets nothing shows up as -1 in the comparison below.
    qint64 stored = -1;
    EXPECT_EQ(db::QueryInteger(session, "SELECT dbversion FROM versiontable", stored), hr::Ok);
    EXPECT_EQ(stored, version);
    return path;
}

QString BuildNewDatabase(const TestFolder& folder, const QString& name, ScriptedPrompt& prompt,
                         int workflowChoice) {
    const QString path = folder.Path(name);
    EXPECT_EQ(db::CreateDatabaseFile(path), hr::Ok);
    // The answer must be queued before InitializeDatabase, because AskedWorkflow asks the prompt
    // during it, and a question with nothing queued fails the test.
    prompt.AnswerWorkflow(workflowChoice);
    EXPECT_TRUE(InitializeDatabase(path, AskedWorkflow));
    return path;
}

void AddReclaimableDefects(db::Session& session) {
    // Generates i = 1 to 300 and inserts one defect per i, each with a 3000-character hex
    // description made from 1500 random bytes, so the rows take real room in the file.
    ASSERT_EQ(session.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                              "WHERE i<300) INSERT INTO defectlist (statusid, subject, "
                              "description, opened) SELECT 1, 'defect ' || i, "
                              "hex(randomblob(1500)), 45000 + i FROM n"),
              hr::Ok);
    // Keeps only the rows whose defect_id is divisible by 3, going by the id and not by i.
    // ASSERT_EQ returns from this helper at the first failure, so the delete is skipped if the
    // insert failed.
    ASSERT_EQ(session.Execute("DELETE FROM defectlist WHERE defect_id % 3 <> 0"), hr::Ok);
}

QStringList Rows(db::Session& session, const QString& sql) {
    db::Query query;
    EXPECT_EQ(query.Open(session, sql), hr::Ok) << sql.toStdString();
    QStringList rows;
    // Stops at the first result other than Ok, whether that is the end of the rows or an error. A
    // row (1, NULL, 'x') comes out as "1|<null>|x", which keeps NULL apart from an empty string.
    while (query.MoveNext() == hr::Ok) {
        QStringList values;
        for (int i = 0; i < query.ColumnCount(); ++i) {
            const QVariant value = query.Value(i);
            values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList Rows(const QString& path, const QString& sql) {
    db::Session session;
    EXPECT_EQ(session.Open(path), hr::Ok) << path.toStdString();
    // The session is local, so each call opens the file afresh.
    return Rows(session, sql);
}

QString SchemaDump(const QString& path) {
    db::Session session;
    EXPECT_EQ(session.Open(path), hr::Ok) << path.toStdString();
    QString dump;
    const QStringList tables =
        Rows(session, "SELECT lower(name) FROM sqlite_master WHERE type='table' ORDER BY 1");
    for (const QString& table : tables) {
        dump += QStringLiteral("table ") + table + QLatin1Char('\n');
        // Types are lowered and their spaces removed, so "VARCHAR (50)" and "varchar(50)" dump
        // alike. A column line reads like "  subject|varchar(50)|1|0": name, type, not null, key
        // position.
        for (const QString& column :
             Rows(session, QStringLiteral("SELECT lower(name), lower(replace(type, ' ', '')), "
                                          "\"notnull\", pk FROM pragma_table_info('%1') "
                                          "ORDER BY cid")
                               .arg(table)))
            dump += QStringLiteral("  ") + column + QLatin1Char('\n');
    }
    db::Query view;
    // LIMIT 0 fetches no rows; the query is opened only to read its column names.
    EXPECT_EQ(view.Open(session, "SELECT * FROM DefectListQuery LIMIT 0"), hr::Ok);
    dump += QStringLiteral("view defectlistquery\n");
    for (int i = 0; i < view.ColumnCount(); ++i)
        dump += QStringLiteral("  ") + view.ColumnName(i).toLower() + QLatin1Char('\n');
    return dump;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

bool AskedWorkflow(db::Session& session) {
    // The 0 is the initial choice. A ScriptedPrompt returns its next queued workflow answer, or 0
    // together with a test failure when none is queued.
    return LoadChosenWorkflow(Prompt().SelectWorkflow(0), session);
}

QStringList WorkflowRows(int resource) {
    QStringList rows;
    // Counts transitions from 0 in the order ParseWorkflow returns them, which gives the
    // sys_sortorder column; for example, the third transition gets 2.
    int order = 0;
    for (const Transition& t : ParseWorkflow(LoadWorkflowText(resource)))
        rows << QString("%1|%2|%3|%4")
                    .arg(t.fromStatus)
                    .arg(t.toStatus)
                    .arg(order++)
                    .arg(t.commentWordsRequired);
    return rows;
}

void ExpectCreationRefusedOverOldDatabase(const QString& path) {
    DataConnection connection(path);
    // Only check::assertion_failed is caught here; any other exception leaves the helper and fails
    // the test through gtest.
    try {
        CreateNewDatabase(connection, AskedWorkflow);
        ADD_FAILURE() << "the old database was replaced";
    } catch (const check::assertion_failed& e) {
        EXPECT_STREQ(e.what(), "Could not delete old database");
    }
}

} // namespace quil::test
