#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "system/mdl_api.h"

namespace vistrama::testing {

// One call that reached the API, with every argument as it was passed. A value's data
// is copied byte for byte, `byteCount` bytes of it.
struct ApiCall {
  std::string function;
  mdlAPI::HKEY key = 0;
  std::string name;  // the sub key, the value name or the root path
  std::int32_t reserved = 0;
  std::int32_t type = 0;
  std::string data;
  std::int32_t byteCount = 0;

  bool operator==(const ApiCall&) const = default;
};

inline ApiCall KeyCall(std::string function, mdlAPI::HKEY key, std::string name) {
  ApiCall call;
  call.function = std::move(function);
  call.key = key;
  call.name = std::move(name);
  return call;
}

inline ApiCall OpenCall(mdlAPI::HKEY key, std::string subKey) {
  return KeyCall("RegOpenKeyA", key, std::move(subKey));
}

inline ApiCall CreateCall(mdlAPI::HKEY key, std::string subKey) {
  return KeyCall("RegCreateKeyA", key, std::move(subKey));
}

inline ApiCall SetCall(mdlAPI::HKEY key, std::string valueName, std::int32_t reserved,
                       std::int32_t type, std::string data, std::int32_t byteCount) {
  ApiCall call = KeyCall("RegSetValueExA", key, std::move(valueName));
  call.reserved = reserved;
  call.type = type;
  call.data = std::move(data);
  call.byteCount = byteCount;
  return call;
}

inline ApiCall DriveCall(std::string root) {
  return KeyCall("GetDriveTypeA", 0, std::move(root));
}

// An mdlAPI double that records every call and answers with the configured results.
// Opened and created keys get fresh handles 1, 2, 3 ...
class RecordingApi : public mdlAPI::Api {
 public:
  std::int32_t openResult = mdlAPI::ERROR_FILE_NOT_FOUND;  // ".vtm" is not registered
  std::int32_t driveType = mdlAPI::DRIVE_FIXED;
  std::int32_t createResult = mdlAPI::ERROR_SUCCESS;
  std::int32_t setResult = mdlAPI::ERROR_SUCCESS;
  bool takesUtf8 = false;
  std::vector<ApiCall> calls;

  bool TakesUtf8() const override { return takesUtf8; }

  std::int32_t RegOpenKeyA(mdlAPI::HKEY key, const std::string& subKey,
                           mdlAPI::HKEY& result) override {
    calls.push_back(OpenCall(key, subKey));
    if (openResult == mdlAPI::ERROR_SUCCESS) result = ++lastHandle_;
    return openResult;
  }

  std::int32_t RegCreateKeyA(mdlAPI::HKEY key, const std::string& subKey,
                             mdlAPI::HKEY& result) override {
    calls.push_back(CreateCall(key, subKey));
    if (createResult == mdlAPI::ERROR_SUCCESS) result = ++lastHandle_;
    return createResult;
  }

  std::int32_t RegSetValueExA(mdlAPI::HKEY key, const std::string& valueName, std::int32_t reserved,
                              std::int32_t type, const void* data,
                              std::int32_t byteCount) override {
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(byteCount));
    calls.push_back(SetCall(key, valueName, reserved, type, std::move(bytes), byteCount));
    return setResult;
  }

  std::int32_t GetDriveTypeA(const std::string& rootPathName) override {
    calls.push_back(DriveCall(rootPathName));
    return driveType;
  }

 private:
  mdlAPI::HKEY lastHandle_ = 0;
};

}  // namespace vistrama::testing
