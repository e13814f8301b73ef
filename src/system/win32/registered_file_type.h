#pragma once

#include <string>

namespace vistrama::winapi {

// Whether the extension's file type is registered whole in the classes root (a type
// name, an open command and an icon) and its open command starts a program that exists.
// A registration stopped half-way or left by a program since moved or deleted opens no
// file, so it counts as missing and is written again.
bool FileTypeOpensProgram(const std::wstring& extension);

}  // namespace vistrama::winapi
