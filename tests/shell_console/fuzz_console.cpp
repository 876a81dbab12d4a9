// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal front end's scripted run over fuzzed files: the input holds the knowledge base,
// the answers file and the goal name, separated by zero bytes. The run must end with one of the
// program's exit statuses, whatever the files hold; nothing is ever opened for real.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/locale.h"
#include "shell/console/Console.h"
#include "tests/support/TempFolder.h"

namespace {

class NoOpener : public vornik::console::IOpener {
public:
    vornik::console::OpenOutcome Open(const std::string&) override { return {}; }
};

std::filesystem::path Folder() {
    static const testsupport::TempFolder folder{
        "vornik_fuzz_console",
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path()};
    return folder.Dir();
}

void Write(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string_view Part(std::string_view& rest) {
    const std::size_t z = rest.find('\0');
    std::string_view part = rest.substr(0, z);
    rest = z == std::string_view::npos ? std::string_view{} : rest.substr(z + 1);
    return part;
}

// A knowledge base whose rules ask the same cancelled question again and again may take the
// engine's full step budget; a smaller one keeps every run short under the sanitizers.
constexpr long long kSteps = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view klb = Part(rest);
    const std::string_view answers = Part(rest);
    const std::string goal(Part(rest));

    const auto dir = Folder();
    Write(dir / "kb.klb", klb);
    Write(dir / "answers.txt", answers);
    std::filesystem::remove(dir / "kb.dtb");

    common::FixedClock clock{common::DateTime{2024, 1, 2, 3, 4, 5}};
    NoOpener opener;
    std::istringstream in;
    std::ostringstream out, err;
    const int code = vornik::console::RunVornik(
        {"--console", (dir / "kb.klb").string(), "--goal", goal.empty() ? "x" : goal, "--answers",
         (dir / "answers.txt").string(), "--next", "2"},
        in, out, err, {clock, common::Locale{}, opener, kSteps});
    if (code != vornik::console::kExitDone && code != vornik::console::kExitFailed &&
        code != vornik::console::kExitBadOptions)
        std::abort();
    return 0;
}
