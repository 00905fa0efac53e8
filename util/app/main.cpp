#include "util/app/app_start.h"

int main(int argc, char** argv) { return juv::RunJuvUtil(argc, argv); }
