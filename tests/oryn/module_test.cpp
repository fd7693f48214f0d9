/*
 * Checks loading, finding, querying and freeing modules, and looking up their procedures and
 * resources. One fixture holds a reference to the test module for the length of a test; the plain
 * tests load and free it themselves, and some need their reference to be the last one. Another
 * fixture copies the module's file under new names into a temporary folder and points ORYN_LIBPATH
 * at it. Module names are given in Oryn form, while the files on disk follow the host's lib*.so
 * naming.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "oryn/oryn.h"
#include "oryn/oryn_path.h"

namespace {

namespace fs = std::filesystem;

std::string module_name(HMODULE hmod) {
  char name[512];
  EXPECT_EQ(DosQueryModuleName(hmod, sizeof name, name), NO_ERROR);
  return name;
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char fail[64] = "";
    // The buffer receives the name of what could not be loaded, which makes a failed setup
    // readable.
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, "oryntestmod", &hmod_), NO_ERROR) << fail;
  }
  void TearDown() override { DosFreeModule(hmod_); }
  HMODULE hmod_ = 0;
};

TEST_F(ModuleTest, LoadsByNameInAnyCaseFromTheLibraryFolder) {
  const std::string name = module_name(hmod_);
  EXPECT_TRUE(name.starts_with("C:\\")) << name;
  EXPECT_TRUE(name.ends_with("\\ORYNTESTMOD.DLL")) << name;
  // Only the folder part of the name leads to something on disk: the file is libORYNTESTMOD.so,
  // not ORYNTESTMOD.DLL.
  const fs::path folder = fs::path(oryn::path::to_host(name)).parent_path();
  EXPECT_TRUE(fs::exists(folder / "libORYNTESTMOD.so")) << folder;
  EXPECT_TRUE(fs::exists(folder / "liboryn.so")) << folder;
}

TEST_F(ModuleTest, LoadingAgainCountsAReference) {
  HMODULE again = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "ORYNTESTMOD.DLL", &again), NO_ERROR);
  // Both loads give the same handle, and one free takes back one of the two references. The
  // fixture's own reference keeps the module usable afterwards.
  EXPECT_EQ(again, hmod_);
  EXPECT_EQ(DosFreeModule(again), NO_ERROR);
  EXPECT_EQ(module_name(hmod_).empty(), false);  // still loaded
}

TEST_F(ModuleTest, HandleIsFoundByNameWithOrWithoutDll) {
  // The folder in the last name does not exist, so the match is made on the file name alone, with
  // case and extension ignored.
  for (const char *name :
       {"oryntestmod.dll", "ORYNTESTMOD", "OrynTestMod.DLL", "C:\\anywhere\\oryntestmod.dll"}) {
    HMODULE found = 0;
    EXPECT_EQ(DosQueryModuleHandle(name, &found), NO_ERROR) << name;
    EXPECT_EQ(found, hmod_) << name;
  }
  HMODULE found = 0;
  // One letter short of the real name: a matching beginning is not enough.
  EXPECT_EQ(DosQueryModuleHandle("oryntestmo", &found), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(DosQueryModuleHandle("nosuchmodule.dll", &found), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleTest, ProcedureByName) {
  PFN pfn = nullptr;
  ASSERT_EQ(DosQueryProcAddr(hmod_, 0, "oryn_test_module_add", &pfn), NO_ERROR);
  // The generic pointer must be cast to the function's real signature before it is called; a wrong
  // one would be undefined behaviour.
  auto add = reinterpret_cast<int (*)(int, int)>(pfn);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(DosQueryProcAddr(hmod_, 0, "no_such_function", &pfn), ERROR_PROC_NOT_FOUND);
  // With no name given, a number alone does not select a procedure.
  EXPECT_EQ(DosQueryProcAddr(hmod_, 7, nullptr, &pfn), ERROR_INVALID_PARAMETER);
}

TEST_F(ModuleTest, ResourcesByTypeAndId) {
  PVOID data = nullptr;
  ULONG size = 0;
  ASSERT_EQ(DosGetResource(hmod_, RT_STRING, 100, &data), NO_ERROR);
  ASSERT_EQ(DosQueryResourceSize(hmod_, RT_STRING, 100, &size), NO_ERROR);
  // Eight letters and the closing null.
  EXPECT_EQ(size, 9u);
  EXPECT_STREQ(static_cast<const char *>(data), "Untitled");
  EXPECT_EQ(DosFreeResource(data), NO_ERROR);
  ASSERT_EQ(DosQueryResourceSize(hmod_, RT_POINTER, 201, &size), NO_ERROR);
  EXPECT_EQ(size, 5u);
  // Type and id must both match: 100 exists as a string and 201 as a pointer, but there is no
  // pointer 100.
  EXPECT_EQ(DosGetResource(hmod_, RT_POINTER, 100, &data), ERROR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(DosGetResource(hmod_, RT_STRING, 101, &data), ERROR_RESOURCE_NOT_FOUND);
}

TEST(Module, LibraryTheProcessWasLinkedWithIsFound) {
  HMODULE hmod = 0;
  ASSERT_EQ(DosQueryModuleHandle("oryn.dll", &hmod), NO_ERROR);
  EXPECT_TRUE(module_name(hmod).ends_with("\\ORYN.DLL"));
  // It exports no resource directory, and the lookup must not find the one
  // of another module.
  PVOID data = nullptr;
  EXPECT_EQ(DosGetResource(hmod, RT_STRING, 100, &data), ERROR_RESOURCE_NOT_FOUND);
  PFN pfn = nullptr;
  EXPECT_EQ(DosQueryProcAddr(hmod, 0, "DosBeep", &pfn), NO_ERROR);
  // The same address as the one linked into this program proves that the handle stands for the
  // library already in use and not for a second copy.
  EXPECT_EQ(reinterpret_cast<void *>(pfn), reinterpret_cast<void *>(&DosBeep));
}

TEST(Module, HandleZeroIsTheExecutable) {
  EXPECT_TRUE(module_name(0).ends_with("\\oryn_tests")) << module_name(0);
  PFN pfn = nullptr;
  // DosBeep is found through the executable's handle as well, although it belongs to the library.
  EXPECT_EQ(DosQueryProcAddr(0, 0, "DosBeep", &pfn), NO_ERROR);
}

TEST(Module, MissingModuleNamesItself) {
  char fail[16] = "";
  HMODULE hmod = 0;
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, "NOSUCHMODULE_AT_ALL", &hmod), ERROR_MOD_NOT_FOUND);
  // Sixteen bytes hold fifteen characters and the null, so the last four of the nineteen are lost.
  EXPECT_STREQ(fail, "NOSUCHMODULE_AT");  // cut to the buffer
  EXPECT_EQ(DosLoadModule(nullptr, 0, "", &hmod), ERROR_INVALID_PARAMETER);
}

TEST(Module, StaleHandlesAreInvalid) {
  HMODULE hmod = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "oryntestmod", &hmod), NO_ERROR);
  // This must give back the last reference, or the handle would stay valid and the checks below
  // would fail.
  ASSERT_EQ(DosFreeModule(hmod), NO_ERROR);
  char name[64];
  EXPECT_EQ(DosQueryModuleName(hmod, sizeof name, name), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(hmod), ERROR_INVALID_HANDLE);
  PVOID data = nullptr;
  EXPECT_EQ(DosGetResource(hmod, RT_STRING, 100, &data), ERROR_INVALID_HANDLE);
}

TEST(Module, NameBufferTooSmall) {
  HMODULE hmod = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "oryntestmod", &hmod), NO_ERROR);
  // Too short even for the file name without its folder.
  char name[8];
  EXPECT_EQ(DosQueryModuleName(hmod, sizeof name, name), ERROR_BUFFER_OVERFLOW);
  DosFreeModule(hmod);
}

// ORYN_LIBPATH is searched before the library folder; names are tried as
// given before upper case; a file that is no shared object is reported.
class ModulePath : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("oryn-mods-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // Loaded just to learn where the test module lies. This comes before ORYN_LIBPATH is changed,
    // so the usual search finds it.
    HMODULE probe = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "ORYNTESTMOD", &probe), NO_ERROR);
    source_ = oryn::path::to_host(module_name(probe));
    // The reported name ends in ORYNTESTMOD.DLL, which is no file on disk, so the real file name
    // is put in its place for copying.
    source_ = (fs::path(source_).parent_path() / "libORYNTESTMOD.so").string();
    DosFreeModule(probe);
    const char *old = std::getenv("ORYN_LIBPATH");
    // The value is copied because setenv below may invalidate the pointer. The flag tells an unset
    // variable from an empty one, so that TearDown can restore either.
    old_ = old != nullptr ? old : "";
    had_old_ = old != nullptr;
    // The missing folder comes first to show that the search goes on to the next entry.
    setenv("ORYN_LIBPATH", ("/nonexistent-folder:" + folder_.string()).c_str(), 1);
  }
  void TearDown() override {
    if (had_old_) {
      setenv("ORYN_LIBPATH", old_.c_str(), 1);
    } else {
      unsetenv("ORYN_LIBPATH");
    }
    fs::remove_all(folder_);
  }
  fs::path folder_;
  std::string source_;
  std::string old_;
  bool had_old_ = false;
};

TEST_F(ModulePath, FindsModulesAlongTheEnvironmentPath) {
  // The file exists in mixed case only, so it is found by the name as given; the upper case form
  // would miss it.
  fs::copy_file(source_, folder_ / "libMixedCase.so");
  HMODULE hmod = 0;
  char fail[128] = "";
  ASSERT_EQ(DosLoadModule(fail, sizeof fail, "MixedCase", &hmod), NO_ERROR) << fail;
  // The reported folder has its links resolved, so the expected one is made canonical too; the
  // temporary folder may be reached through a link.
  EXPECT_EQ(module_name(hmod), oryn::path::to_oryn(fs::canonical(folder_).string()) + "\\MIXEDCASE.DLL");
  HMODULE found = 0;
  EXPECT_EQ(DosQueryModuleHandle("mixedcase.dll", &found), NO_ERROR);
  EXPECT_EQ(found, hmod);
  DosFreeModule(hmod);
}

TEST_F(ModulePath, LoadsByOrynPath) {
  fs::copy_file(source_, folder_ / "libBYPATH.so");
  HMODULE hmod = 0;
  // The path names BYPATH.DLL, yet the file beside it is libBYPATH.so: the last part is translated
  // even when a full path is given.
  const std::string oryn = oryn::path::to_oryn((folder_ / "BYPATH.DLL").string());
  ASSERT_EQ(DosLoadModule(nullptr, 0, oryn.c_str(), &hmod), NO_ERROR);
  PVOID data = nullptr;
  EXPECT_EQ(DosGetResource(hmod, RT_STRING, 100, &data), NO_ERROR);
  DosFreeModule(hmod);
}

TEST_F(ModulePath, BrokenModuleIsReported) {
  std::ofstream(folder_ / "libBROKEN.so") << "not a shared object";
  HMODULE hmod = 0;
  char fail[256] = "";
  // The lower case name reaches the file through the upper case attempt. A file that is found but
  // cannot be loaded gives a different error from a missing one.
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, "broken", &hmod), ERROR_BAD_MODULE);
  EXPECT_NE(std::strstr(fail, "libBROKEN.so"), nullptr) << fail;
}

}  // namespace
