#pragma once

#include <string>
#include <vector>

#include "doubles/fake_dialogs.h"
#include "doubles/fake_files.h"
#include "doubles/fake_process.h"
#include "doubles/fake_window.h"
#include "show/show.h"
#include "system/mdl_api.h"
#include "window/frm_main.h"

namespace vistrama::testing {

// An mdlAPI that reports the file type as registered already, so nothing is written.
class AlreadyRegisteredApi final : public mdlAPI::Api {
 public:
  std::int32_t RegOpenKeyA(mdlAPI::HKEY, const std::string&, mdlAPI::HKEY& result) override {
    result = 1;
    return mdlAPI::ERROR_SUCCESS;
  }
  std::int32_t RegCreateKeyA(mdlAPI::HKEY, const std::string&, mdlAPI::HKEY&) override { return 1; }
  std::int32_t RegSetValueExA(mdlAPI::HKEY, const std::string&, std::int32_t, std::int32_t,
                              const void*, std::int32_t) override {
    return 1;
  }
  std::int32_t GetDriveTypeA(const std::string&) override { return mdlAPI::DRIVE_FIXED; }
};

// A whole show on test doubles: an 800 x 600 screen at 15 twips per pixel, and the main
// window's handlers.
struct ShowFixture {
  FakeProcess process;
  FakeDialogs dialogs;
  FakeTextFiles files;
  FakePictureLoader pictures;
  FakeScreen screen;
  AlreadyRegisteredApi api;
  Show show{ShowState{}, Platform{process, dialogs, files, pictures, screen, api}};
  FakeForm form;
  FakeImageControl image{screen};
  FakeTimer timer;
  FrmMain frmMain{show, form, image, timer};

  // A catalogue of `count` pictures named p1.jpg, p2.jpg ... in C:\Pics, each 400 x 300,
  // with the header fields given, as Index.vtm in the program's folder.
  void WriteIndex(std::vector<std::string> header, int count) {
    std::vector<std::string> fields = std::move(header);
    fields.insert(fields.end(), {"\\Pics", ""});
    for (int i = 1; i <= count; ++i) {
      const std::string name = "p" + std::to_string(i) + ".jpg";
      fields.insert(fields.end(), {name, "caption " + std::to_string(i)});
      pictures.pictures["C:\\Pics\\" + name] = {400, 300};
    }
    files.files[process.programFolder + "\\Index.vtm"] = fields;
  }

  // Form_Load, which must complete.
  void Start() { frmMain.Form_Load(); }

  std::string Shown() const { return image.PicturePathShown(); }
};

}  // namespace vistrama::testing
