#pragma once

#include "base/ContextTrace.h"
#include "workstation/LocalSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace quil::test {

// Each test gets its own settings file and fresh process-wide settings and trace; the
// developer's real settings are never touched.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        TheLocalSettings() = LocalSettings{};
        ContextTrace::Instance().Clear();
    }
    void TearDown() override {
        TheLocalSettings() = LocalSettings{};
        ContextTrace::Instance().Clear();
    }

    QString StorePath() const { return dir.filePath("Quillon.ini"); }
    std::unique_ptr<QSettings> Store() const {
        return std::make_unique<QSettings>(StorePath(), QSettings::IniFormat);
    }

    QTemporaryDir dir;
};

} // namespace quil::test
