/* Times whole runs of several commands taken in turn, so that a change in
 * the machine's load falls on all of them alike. Each round runs every
 * command once, in an order shuffled afresh (a run can slow the one after
 * it, as cp does with the writes it leaves behind, so no command may follow
 * another more often than chance), after removing the file "out" in the
 * current directory. Prints one line a round: the wall time of each
 * command in nanoseconds, in the order given.
 * Usage: paired_runs ROUNDS WARMUP 'command one' 'command two' ...
 * (each command is split at blanks; no quoting) */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { max_commands = 8, max_words = 16 };

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Runs the command with its output to /dev/null; its wall time, or -1. */
static long long run(char** argv, const posix_spawn_file_actions_t* quiet) {
  if (unlink("out") != 0 && access("out", F_OK) == 0) return -1;
  long long start = now_ns();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], quiet, NULL, argv, environ) != 0) return -1;
  int status;
  if (waitpid(pid, &status, 0) != pid) return -1;
  long long took = now_ns() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

int main(int argc, char** argv) {
  if (argc < 4 || argc - 3 > max_commands) {
    fputs("usage: paired_runs ROUNDS WARMUP COMMAND...\n", stderr);
    return 2;
  }
  int rounds = atoi(argv[1]), warmup = atoi(argv[2]), commands = argc - 3;
  static char* words[max_commands][max_words + 1];
  for (int c = 0; c < commands; ++c) {
    int n = 0;
    for (char* w = strtok(argv[c + 3], " "); w != NULL; w = strtok(NULL, " "))
      if (n < max_words) words[c][n++] = w;
    words[c][n] = NULL;
  }
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);  /* notes */
  unsigned long long seed = 88172645463325252ULL;
  for (int r = -warmup; r < rounds; ++r) {
    int order[max_commands];
    for (int i = 0; i < commands; ++i) {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      int j = (int)(seed % (unsigned long long)(i + 1));
      order[i] = order[j];
      order[j] = i;
    }
    long long took[max_commands];
    for (int i = 0; i < commands; ++i) {
      int c = order[i];
      took[c] = run(words[c], &quiet);
      if (took[c] < 0) {
        fprintf(stderr, "paired_runs: %s failed\n", words[c][0]);
        return 1;
      }
    }
    if (r < 0) continue;
    for (int c = 0; c < commands; ++c) printf(c ? " %lld" : "%lld", took[c]);
    putchar('\n');
  }
  return 0;
}
