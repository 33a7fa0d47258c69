// Starting a thread with a stack of a chosen size, which std::thread cannot do.
#pragma once

#include <pthread.h>
#include <sys/prctl.h>

#include <cstddef>

namespace kestro {

// 0, or an error number. The thread is joinable and runs under the normal time-sharing policy.
inline int StartThread(pthread_t& thread, size_t stackSize, void* (*body)(void*), void* argument) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes)) return error;
  int error = pthread_attr_setstacksize(&attributes, stackSize);
  if (error == 0) error = pthread_create(&thread, &attributes, body, argument);
  pthread_attr_destroy(&attributes);
  return error;
}

// Linux keeps the first 15 characters.
inline void NameThisThread(const char* name) { prctl(PR_SET_NAME, name); }

}  // namespace kestro
