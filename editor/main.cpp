#include "frm1.h"

int main(int argc, char** argv) { return rt::run<frm1>(argc, argv, "easel"); }
