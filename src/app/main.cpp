// springfist: the game, in a window or headless.

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"

int main(int argc, char** argv) {
    // Skips argv[0], the program name, so `springfist --check-levels` yields one argument.
    std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::ParseOptions(args);
    // A parse error wins over version and help, and exits with 2, unlike the 1 a failed level
    // check returns.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "springfist: %s\n%s", parsed.error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (parsed.options.version) {
        std::printf("springfist %s\n", app::Version());
        return 0;
    }
    if (parsed.options.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    return app::Run(parsed.options);
}
