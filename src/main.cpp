/*
 * Hands the command line to RunApp and returns its result as the exit code.
 */
#include "platform/app/app_main.hpp"

int main(int argc, char** argv) {
    return lockhaul::RunApp(argc, argv);
}
