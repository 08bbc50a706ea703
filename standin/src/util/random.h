/*
 * Random bytes, and the identifiers, tokens and digit strings built from them.
 */
#pragma once
#include <string>

namespace standin {

std::string random_bytes(size_t n);
std::string uuid_v4();
std::string random_token(size_t length);  // [A-Za-z0-9]
std::string random_digits(size_t length);

}  // namespace standin
