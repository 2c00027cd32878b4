/*
 * Program entry point; all startup work happens in UpdaterProgram::Main.
 */
#include "updater/UpdaterProgram.h"

int main(int argc, char* argv[]) {
    return UpdaterProgram::Main(argc, argv);
}
