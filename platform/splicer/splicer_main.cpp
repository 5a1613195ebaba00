// splicer OUT IN STP LENGTH [envelope...]: the joining tool of the render batch.
#include <unistd.h>

#include <string>
#include <vector>

#include "Splicer.h"

int main(int argc, char** argv) {
    std::string messages;
    Splicer::Result result = Splicer::Run(std::vector<std::string>(argv + 1, argv + argc), messages);
    // Plain writes: the program starts once per note, and a stream library's setup would cost more
    // than the note.
    for (size_t done = 0; done < messages.size();) {
        ssize_t wrote = write(STDERR_FILENO, messages.data() + done, messages.size() - done);
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    return result;
}
