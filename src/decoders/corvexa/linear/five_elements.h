// The layout that Matrix 2 of 5 and Code 11 share: characters of three bars and two spaces, with gaps between them.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

struct CorvexaContext;

// Of the span in hand, between start and stop.
int CvxFiveElementCharacters(const CorvexaContext& ctx);

// Puts their values into the codeword store in reading order, and notes direction and size.
bool CvxReadFiveElementSymbol(CorvexaContext& ctx, unsigned startStop, std::span<const int16_t, 32> valueByPattern);

}  // namespace kestro
