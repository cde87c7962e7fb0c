/* The floor of a large conversion: a copy through user space in 1 MiB
 * page-aligned blocks, the way mirvex -ip reads and writes, built
 * statically like mirvex. Usage: floor_loop INPUT OUTPUT */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum { block_size = 1024 * 1024 };

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  char* block = aligned_alloc(4096, block_size);
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (block == NULL || in < 0 || out < 0) return 1;
  for (;;) {
    ssize_t got = read(in, block, block_size);
    if (got < 0) return 1;
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      ssize_t put = write(out, block + at, (size_t)(got - at));
      if (put <= 0) return 1;
      at += put;
    }
  }
  return close(out) == 0 ? 0 : 1;
}
