#include "register_with_system_api.h"

#include <memory>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_files.h"
#include "doubles/fake_process.h"
#include "doubles/fake_window.h"
#include "show/register_file_type.h"
#include "show/show.h"
#include "system/mdl_api.h"
#include "system/system_api.h"

namespace vistrama::testing {

void RegisterWithSystemApi(const std::string& programFolder) {
  FakeProcess process;
  process.programFolder = programFolder;
  FakeDialogs dialogs;
  FakeTextFiles files;
  FakePictureLoader pictures;
  FakeScreen screen;
  const std::unique_ptr<mdlAPI::Api> api = MakeSystemApi();
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, *api}};
  RegisterFileType(show);
}

}  // namespace vistrama::testing
