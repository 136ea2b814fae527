#include "form1.h"
#include "program.h"

int main(int argc, char** argv) { return rt::run<Form1>(argc, argv, "График"); }
