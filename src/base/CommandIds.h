#pragma once

// Command numbers: they route menu, toolbar and accelerator commands, and select their texts.
namespace quil::cmd {
constexpr int RemoveLocalSettings = 208;
constexpr int DatabaseAdministration = 246;
constexpr int AppAbout = 57664;
constexpr int AppExit = 57665;
constexpr int Refresh = 32781;
} // namespace quil::cmd
