// Preloaded into the compiler by check_sources_alone.py (--preload). g++ keeps its syntax trees in
// large anonymous mappings of its own. Where the kernel gives huge pages only to memory that asks
// for them (transparent huge pages set to "madvise"), those mappings come in pages of 4 KiB, and
// a parse of one source spends about a fifth of its time on page faults and missed address
// translations. Asking for huge pages on each anonymous mapping of a megabyte or more takes most of
// that away. It changes nothing the compiler computes: the advice only chooses the page size.
// Built on its own, without the build's options: a sanitizer's runtime cannot be preloaded.

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>

#include <cstddef>

namespace {

using MapFunction = void* (*)(void*, std::size_t, int, int, int, off_t);

constexpr std::size_t kLargeMapping = std::size_t{1} << 20;

// The C library's own mmap, found on the first call (the compiler is single-threaded, and a second
// lookup would find the same function).
MapFunction next_mmap = nullptr;

}  // namespace

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int file, off_t offset) {
  if (next_mmap == nullptr) {
    next_mmap = reinterpret_cast<MapFunction>(dlsym(RTLD_NEXT, "mmap"));
  }
  void* mapped = next_mmap(address, length, protection, flags, file, offset);
  if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0 && length >= kLargeMapping) {
    madvise(mapped, length, MADV_HUGEPAGE);  // advice only: a kernel without huge pages ignores it
  }
  return mapped;
}
