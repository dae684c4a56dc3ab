#pragma once
namespace tg::app {
// The whole program behind main(): parses the command line and runs what it asks for; returns the exit code.
int run(int argc, char** argv);
} // namespace tg::app
