// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a document or program for the conclusion "ex": the desktop's own opener is started
// directly with the name as its one argument, never through a shell, so no character of the
// name is ever interpreted.
#include <string>

namespace vornik::app {

struct OpenOutcome {
    enum class Kind { Opened, NoOpener, Failed };
    Kind Result = Kind::NoOpener;
    std::string Detail;  // cp1251: why it failed
};

class IOpener {
public:
    virtual ~IOpener() = default;
    // nativeName is the file system's (UTF-8) form of the name.
    virtual OpenOutcome Open(const std::string& nativeName) = 0;
};

// Runs "xdg-open" found on the search path, and waits for it: its exit status tells whether
// the desktop took the document.
class DesktopOpener : public IOpener {
public:
    // searchPath is a PATH value; the environment's PATH when not given.
    DesktopOpener();
    explicit DesktopOpener(std::string searchPath);
    OpenOutcome Open(const std::string& nativeName) override;

    // The full name of the opener program, empty when there is none.
    std::string FindOpener() const;

private:
    std::string searchPath_;
};

}  // namespace vornik::app
