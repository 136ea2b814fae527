#include "form1.h"

int main(int argc, char** argv) { return rt::run<Form1>(argc, argv, "Домики"); }
