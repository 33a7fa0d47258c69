// Reading a symbol codeword by codeword, each one found from a neighbour, so that curved rows are followed.
#pragma once

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

// Sets out from the topmost row indicator that a line has read, and decodes the matrix as it fills.
void WalkGrid(CorvexaContext& ctx);

}  // namespace kestro::cvx_pdf417
