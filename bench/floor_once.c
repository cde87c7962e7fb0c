/* The floor of a small conversion: a program that reads its input in one
 * call and writes the same bytes in one, built statically like mirvex.
 * Usage: floor_once INPUT OUTPUT */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return 1;
  size_t size = (size_t)st.st_size;
  char* bytes = malloc(size + 1);
  if (bytes == NULL) return 1;
  ssize_t got = read(in, bytes, size + 1);
  if (got < 0) return 1;
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  if (write(out, bytes, (size_t)got) != got || close(out) != 0) return 1;
  return 0;
}
