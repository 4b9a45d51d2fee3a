#pragma once
// Documents whose conversion runs long on crafted input, small to write and quick to make: what a
// cancel has to stop in the middle of.

#include <cstddef>
#include <string>

namespace kx::test {

// `pages` pages whose contents name one Flate stream `parts` times; the stream inflates to
// `blankBytes` blanks. Each page reads parts x blankBytes of blanks from a file of a few kilobytes
// (1,100 parts of 8 MiB take a minute or more to read through).
std::string pagesOfDeflatedBlanks(int pages, int parts, std::size_t blankBytes);

}  // namespace kx::test
