/*
 * Hands the program's arguments to run() and returns its exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return tg::app::run(argc, argv);
}
