#include "args.hpp"
#include "run.hpp"

int main(int argc, char** argv) { return vadrelo::app::run(vadrelo::app::programArguments(argc, argv)); }
