/*
 * Reads the new-defect templates, inserts a new defect row and deletes selected ones through the
 * database session, telling the user of failures through the prompt. Error records left by a
 * failed call are cleared before the user is told, and the writers hand back only an id or a flag.
 */
#include "DefectRows.h"

#include "attachments/AttachmentFolder.h"
#include "base/ErrorRecord.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "base/UserPrompt.h"
#include "defects/SpecialStatuses.h"
#include "filters_views/FilterText.h"
#include "storage/DbQuery.h"
#include "storage/DbTableRowset.h"

namespace quil {
namespace {

constexpr int kInsertAttemptsPerQuestion = 500;
constexpr int kDeleteStatementLength = 500;

} // namespace

std::vector<DefectRecord> ReadTemplates(db::Session& session, qint32 loggedInId) {
    std::vector<DefectRecord> templates;
    db::Query query;
    CHResult opened = query.Open(
        session, RecordSelect() +
                     SubstituteKeywords(
                         QStringLiteral(" WHERE statusid=%1 and (fromid=@loggedInId or fromid=0)")
                             .arg(status::Template),
                         loggedInId));
    opened.Check();
    // Rows are read while MoveNext reports hr::Ok; any other value ends the list.
    CHResult moved = query.MoveNext();
    moved.Check();
    while (moved.Value() == hr::Ok) {
        DefectRecord entry;
        ReadDefectRow(query, entry);
        templates.push_back(std::move(entry));
        moved = query.MoveNext();
        moved.Check();
    }
    DefectRecord blank;
    blank.Subject = MessageText(msg::NewDefectSubject);
    templates.push_back(blank);
    return templates;
}

qint32 InsertDefectRow(db::Session& session, const DefectRecord& fresh, UserPrompt& prompt) {
    db::TableRowset rows;
    // The filter WHERE 1 = 0 opens the table without reading any row, only to insert into it.
    HRESULT result = rows.Open(session, QStringLiteral("defectlist"), DefectColumnNames(),
                               QStringLiteral("WHERE 1 = 0"));
    for (int failures = 0; Succeeded(result);) {
        result = rows.Insert(DefectRowToWrite(fresh));
        // Only an integrity violation is retried; success or any other failure leaves the loop.
        if (result != hr::IntegrityViolation)
            break;
        ClearLastErrorRecord();
        // The question comes at failures 500, 1000 and so on; a No leaves the loop with the
        // violation as the result.
        if (++failures % kInsertAttemptsPerQuestion == 0 &&
            prompt.MessageBox(
                QStringLiteral(
                    "We tried 500 inserts but all failed. Do you want to keep on trying?"),
                mb::YesNo) != answer::Yes)
            break;
    }
    if (Failed(result)) {
        ClearLastErrorRecord();
        prompt.MessageBox(QStringLiteral("Insert failed."), mb::Ok);
        return 0;
    }
    qint32 id = 0;
    // The id is read back from the session after the insert; when that fails, 0 is returned
    // without a message.
    if (Failed(session.LastInsertId(id))) {
        ClearLastErrorRecord();
        return 0;
    }
    return id;
}

bool DeleteDefectRows(db::Session& session, const std::vector<qint32>& ids,
                      const QString& databasePath, UserPrompt& prompt) {
    QString statement;
    std::vector<qint32> batch;
    bool allDeleted = true;
    // An empty id list runs no statement and reports success.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        statement += statement.isEmpty()
                         ? QStringLiteral("DELETE FROM DefectList WHERE Defect_ID = %1").arg(ids[i])
                         : QStringLiteral(" OR Defect_ID = %1").arg(ids[i]);
        batch.push_back(ids[i]);
        // A statement runs once it passes 500 characters or at the last id: with 5-digit ids the
        // first clause is 46 characters and each OR clause 21, so 23 ids go per statement (46 + 22
        // × 21 = 508).
        if (statement.size() <= kDeleteStatementLength && i + 1 < ids.size())
            continue;
        if (Succeeded(session.Execute(statement))) {
            for (const qint32 deleted : batch)
                RemoveDefectAttachmentFolder(databasePath, deleted);
        } else {
            ClearLastErrorRecord();
            prompt.MessageBox(QStringLiteral("Delete command failed"), mb::Ok);
            allDeleted = false;
        }
        statement.clear();
        batch.clear();
    }
    return allDeleted;
}

} // namespace quil
