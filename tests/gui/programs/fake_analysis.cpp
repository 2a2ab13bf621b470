// Stands in for an analysis program in the launcher tests. What it does is chosen by the
// environment it inherits from the workbench:
//   QUORVEX_FAKE_BEHAVIOUR = mark | nomark | crash | wait:<ms>
// It records its arguments, working directory, the k-means starts, curve normalisation,
// recording name and the runtime directory it was given in fake-run.txt in the exchange
// directory, prints a line on each output stream, then on the error stream what Qt prints by
// itself in a program that draws (a font note, and the missing runtime directory when it has
// none), and "mark" and "wait" write the completion mark.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char**) {
    const char* dir = std::getenv("QUORVEX_EXCHANGE_DIR");
    const char* behaviour = std::getenv("QUORVEX_FAKE_BEHAVIOUR");
    if (!dir || !behaviour)
        return 3;
    const std::filesystem::path exchange(dir);
    {
        std::ofstream run(exchange / "fake-run.txt");
        const char* starts = std::getenv("QUORVEX_KMEANS_STARTS");
        const char* normalisation = std::getenv("QUORVEX_NORMALISATION");
        run << "arguments " << (argc - 1) << "\n"
            << "cwd " << std::filesystem::current_path().string() << "\n"
            << "kmeans-starts " << (starts ? starts : "unset") << "\n"
            << "normalisation " << (normalisation ? normalisation : "unset") << "\n";
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        run << "tunables " << (tunables ? tunables : "unset") << "\n";
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        run << "runtime-dir " << (runtime && *runtime ? runtime : "unset") << "\n";
        const char* recording = std::getenv("QUORVEX_RECORDING_NAME");
        run << "recording " << (recording ? recording : "unset") << "\n";
    }
    std::printf("fake analysis: %s\n", behaviour);
    std::fflush(stdout);
    std::fprintf(stderr, "fake analysis diagnostics\n");
    std::fprintf(stderr, "qt.qpa.fonts: Populating font family aliases took 120 ms.\n");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        std::fprintf(stderr, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "
                             "'/tmp/runtime-fake'\n");
    std::fflush(stderr);
    const std::string what(behaviour);
    if (what == "crash")
        std::abort();
    if (what == "nomark")
        return 0;
    if (what.rfind("wait:", 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(what.c_str() + 5)));
    std::FILE* f = std::fopen((exchange / "param.tvn").string().c_str(), "r+b");
    if (!f)
        return 4;
    std::fseek(f, -3, SEEK_END);
    std::fputs("3.000000", f);
    std::fclose(f);
    return 0;
}
