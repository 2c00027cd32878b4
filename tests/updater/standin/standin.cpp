// A stand-in for the main program in the updater's tests. Asked for "--version" it prints its name
// and version and ends. Otherwise it appends its version and process ID to "standin-marker.txt"
// beside it, then keeps running while "keep-running" lies there and "release" does not (or until
// its folder goes). The tests make a newer version by rewriting the text after
// the colon below in a copy of this program.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static const char kVersion[] = "STANDIN-VERSION:old-----";

static bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("Mnemora %s\n", kVersion + 16);
        return 0;
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 2;
    std::string folder(self, size_t(length));
    folder = folder.substr(0, folder.rfind('/') + 1);
    if (FILE* marker = std::fopen((folder + "standin-marker.txt").c_str(), "a")) {
        std::fprintf(marker, "%s %d\n", kVersion + 16, int(::getpid()));
        std::fclose(marker);
    }
    while (exists(folder + "keep-running") && !exists(folder + "release"))
        ::usleep(50000);
    return 0;
}
