#include "updater/upd_start.h"

int main(int argc, char** argv) { return juv::RunJuvUpd(argc, argv); }
