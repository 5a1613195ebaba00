// splicer OUT IN STP LENGTH [envelope...]: the joining tool of the render batch.
#include <iostream>
#include <string>
#include <vector>

#include "Splicer.h"

int main(int argc, char** argv) {
    return Splicer::Run(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
