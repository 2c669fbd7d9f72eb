// The generator writes the same bytes on every run, and writes every file
// the game opens, under exactly the name (and case) the game uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "assetgen/asset_set.h"
#include "format_checks.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// The exact relative paths, in their case, that the game opens. Tests compare whole sets, so an
// extra file fails as a missing one does.
const std::set<std::string> kExpectedFiles = {
    "media/default.msl", "media/ship1.x", "media/ship2.x", "media/ship3.x", "media/ship1.bmp",
    "media/ship2.bmp", "media/ship3.bmp", "media/blaster.x", "media/blastersurf.bmp", "media/missle1.x",
    "media/surface1.bmp", "media/shield.x", "media/shield2.bmp", "media/powerup.x", "media/powerup.bmp",
    "media/kelvane1.x", "media/surface2.bmp", "media/planet1.x", "media/planetskin1.bmp",
    "media/loadscreen.bmp", "media/loading.bmp", "media/indicator.bmp", "media/mainmenu3.bmp",
    "media/cursor.bmp", "media/ssmenu.bmp", "media/LeftBUT.bmp", "media/RightBUT.bmp", "media/OkBUT.bmp",
    "media/explosion2.bmp", "media/Stars.bmp", "SOUND/newtext.WAV", "SOUND/exp1.WAV", "SOUND/blasters.WAV",
    "SOUND/love.WAV", "SOUND/dominos.WAV", "SOUND/echo.WAV", "video/intro.avi"};

// Relative paths with forward slashes, so they compare equal to kExpectedFiles on every platform;
// recursive_directory_iterator throws if root does not exist.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).generic_string());
    return out;
}

TEST(GeneratedFiles, TwoRunsWriteIdenticalBytes) {
    const fs::path a = testenv::outputPath("assets_run_a"), b = testenv::outputPath("assets_run_b");
    // Cleared first, so files left from an earlier run cannot make the sets match.
    fs::remove_all(a);
    fs::remove_all(b);
    assetgen::write_assets(assetgen::build_assets(), a);
    assetgen::write_assets(assetgen::build_assets(), b);
    const std::set<std::string> names = files_under(a);
    // Equal name sets first, so the byte comparison covers the same files in both trees.
    ASSERT_EQ(names, files_under(b));
    ASSERT_EQ(names, kExpectedFiles);
    for (const std::string& name : names)
        EXPECT_TRUE(formats::read_file((a / name).string()) == formats::read_file((b / name).string())) << name;
    // The build's run directory came from the same generator.
    for (const std::string& name : names)
        EXPECT_TRUE(formats::read_file((a / name).string()) == formats::read_file(testenv::runDir() + "/" + name))
            << name << " in the run directory is stale or different";
}

TEST(GeneratedFiles, RunDirectoryHoldsExactlyTheGameFiles) {
    std::set<std::string> names;
    // Only these three folders are scanned: other files in the run directory are ignored, but an
    // extra file inside one of them fails.
    for (const char* folder : {"media", "SOUND", "video"})
        for (const std::string& name : files_under(fs::path(testenv::runDir()) / folder))
            names.insert(std::string(folder) + "/" + name);
    EXPECT_EQ(names, kExpectedFiles);
}

// The build knows exactly these files as the generator's outputs: one it did
// not know would stay missing once deleted, one the generator never writes
// would make every build run the generator again.
TEST(GeneratedFiles, BuildKnowsExactlyTheFilesTheGeneratorWrites) {
    std::set<std::string> known;
    std::stringstream list(ROCK_RUN_FILES);
    // ROCK_RUN_FILES is a comma-separated list of paths; getline splits it at each comma.
    for (std::string name; std::getline(list, name, ',');) known.insert(name);
    std::set<std::string> written;
    for (const assetgen::AssetFile& f : assetgen::build_assets()) written.insert(f.path);
    EXPECT_EQ(known, written);
}

TEST(GeneratedFiles, OutputStaysModest) {
    uintmax_t total = 0;
    // file_size throws if any expected file is absent.
    for (const std::string& name : kExpectedFiles) total += fs::file_size(testenv::runDir() + "/" + name);
    // 40 MiB, that is 41,943,040 bytes.
    EXPECT_LT(total, 40u * 1024 * 1024);
}

TEST(GeneratedFiles, WritingIntoAFileInsteadOfAFolderFailsClearly) {
    const fs::path blocker = testenv::outputPath("assets_blocker");
    fs::remove_all(blocker);
    { std::ofstream(blocker.string()) << "x"; }
    try {
        assetgen::write_assets({{"media/a.bmp", {1, 2, 3}}}, blocker);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // The message must name the folder that could not be made, not just report a failure.
        EXPECT_NE(std::string(e.what()).find("media"), std::string::npos) << e.what();
    }
}

}  // namespace
