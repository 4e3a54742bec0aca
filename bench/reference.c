// The smallest sender and receiver of one transfer stream (a name line, then the
// body until the connection ends) that use the kernel's zero-copy paths: sendfile(2)
// to send, splice(2) socket -> pipe -> file to receive. The benchmark measures the
// real programs against this pair.
//
//   reference receive HOST PORT DIR   listens (PORT 0: the system picks), prints
//                                      "listening PORT", takes one connection, exits
//   reference send HOST PORT FILE     sends FILE under its base name
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

static void die(const char* what)
{
    perror(what);
    exit(1);
}

static struct sockaddr_in endpoint(const char* host, const char* port)
{
    struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(port))};
    if (inet_pton(AF_INET, host, &a.sin_addr) != 1) die("address");
    return a;
}

static int receive(const char* host, const char* port, const char* dir)
{
    struct sockaddr_in a = endpoint(host, port);
    socklen_t len = sizeof a;
    int one = 1, ls = socket(AF_INET, SOCK_STREAM, 0);
    setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(ls, (struct sockaddr*)&a, sizeof a) || listen(ls, 16) || getsockname(ls, (struct sockaddr*)&a, &len))
        die("listen");
    printf("listening %d\n", ntohs(a.sin_port));
    fflush(stdout);
    int s = accept(ls, NULL, NULL);
    if (s < 0) die("accept");
    close(ls);

    // The name line: peek, then take exactly the line so the body stays in the socket.
    char name[4096];
    size_t got = 0;
    for (;;) {
        ssize_t n = recv(s, name + got, sizeof name - 1 - got, MSG_PEEK);
        if (n <= 0) die("name");
        char* lf = memchr(name + got, '\n', (size_t)n);
        size_t take = lf ? (size_t)(lf - (name + got)) + 1 : (size_t)n;
        if (recv(s, name + got, take, 0) != (ssize_t)take) die("name");
        got += take;
        if (lf) break;
        if (got >= sizeof name - 1) die("name too long");
    }
    name[got - 1] = '\0';
    const char* base = strrchr(name, '/') ? strrchr(name, '/') + 1 : name;
    char path[8192];
    snprintf(path, sizeof path, "%s/%s", dir, base);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) die(path);

    int p[2];
    if (pipe(p)) die("pipe");
    for (;;) {
        ssize_t n = splice(s, NULL, p[1], NULL, 1 << 20, SPLICE_F_MOVE | SPLICE_F_MORE);
        if (n == 0) break;
        if (n < 0) die("splice from socket");
        while (n > 0) {
            ssize_t m = splice(p[0], NULL, fd, NULL, (size_t)n, SPLICE_F_MOVE | SPLICE_F_MORE);
            if (m <= 0) die("splice into file");
            n -= m;
        }
    }
    if (close(fd)) die("close");
    return 0;
}

static int send_file(const char* host, const char* port, const char* file)
{
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st)) die(file);
    struct sockaddr_in a = endpoint(host, port);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(s, (struct sockaddr*)&a, sizeof a)) die("connect");

    const char* base = strrchr(file, '/') ? strrchr(file, '/') + 1 : file;
    char line[4096];
    int len = snprintf(line, sizeof line, "%s\n", base);
    if (write(s, line, (size_t)len) != len) die("name");
    off_t left = st.st_size;
    while (left > 0) {
        ssize_t n = sendfile(s, fd, NULL, (size_t)left);
        if (n <= 0) die("sendfile");
        left -= n;
    }
    close(s);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "receive") == 0) return receive(argv[2], argv[3], argv[4]);
    if (argc == 5 && strcmp(argv[1], "send") == 0) return send_file(argv[2], argv[3], argv[4]);
    fprintf(stderr, "usage: %s receive HOST PORT DIR | send HOST PORT FILE\n", argv[0]);
    return 2;
}
