#pragma once

#include "storage/DbSession.h"
#include "storage/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SettingsFixture.h"
#include "support/TestDatabase.h"

namespace quil::test {

// A new database of the current version with its default view and filters, open in a
// session; fresh workstation settings so that no hint is silenced.
class FreshDatabase : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        path_ = BuildNewDatabase(folder_, QStringLiteral("team.quil"), prompt_);
        ASSERT_EQ(session_.Open(path_), hr::Ok);
    }

    void Execute(const QString& sql) {
        ASSERT_EQ(session_.Execute(sql), hr::Ok) << sql.toStdString();
    }

    TestFolder folder_;
    ScriptedPrompt prompt_;
    db::Session session_;
    QString path_;
};

} // namespace quil::test
