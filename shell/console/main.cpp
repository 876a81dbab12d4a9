// The vornik program: the terminal front end over the shell's libraries.
#include <iostream>
#include <string>
#include <vector>

#include "common/locale.h"
#include "shell/console/Console.h"
#include "shell/console/Opener.h"
#include "shell/db/QtDatabase.h"

int main(int argc, char** argv) {
    common::Locale locale = vornik::console::LocaleFromEnvironment();
    common::SystemClock clock;
    vornik::console::DesktopOpener opener;
    std::vector<std::string> args(argv + 1, argv + argc);
    vornik::db::QtConnector databases;
    vornik::console::Environment env{clock, locale, opener};
    env.Databases = &databases;
    env.LeaveStateAtExit = true;
    return vornik::console::RunVornik(args, std::cin, std::cout, std::cerr, env);
}
