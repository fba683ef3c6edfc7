#pragma once

#include "storage/DbSession.h"
#include "support/EngineDatabase.h"
#include "support/SchemaSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/SettingsFixture.h"
#include "support/TestDatabase.h"

#include <optional>

namespace quil::test {

// A new database of the current version with its default view and filters, open in a
// session, on the engine of the test (OnEachEngine, OnFileOnly); fresh workstation settings
// so that no hint is silenced. A fixture deriving from it returns from its own SetUp when
// this one skipped or failed.
class FreshDatabase : public SettingsFixture, public OnEngine {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        QUILLON_SKIP_WITHOUT_SERVER(TheEngine());
        database_.emplace(TheEngine(), folder_);
        path_ = database_->Address();
        ASSERT_EQ(session_.Open(path_), hr::Ok);
    }
    // Whether the fixture's own SetUp stopped the test.
    bool Stopped() const { return IsSkipped() || HasFatalFailure(); }

    void Execute(const QString& sql) {
        ASSERT_EQ(session_.Execute(sql), hr::Ok) << sql.toStdString();
    }

    TestFolder folder_;
    ScriptedPrompt prompt_;
    std::optional<EngineDatabase> database_;
    db::Session session_;
    QString path_;
};

} // namespace quil::test
