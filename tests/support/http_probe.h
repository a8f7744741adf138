#pragma once
// A bare HTTP/1.1 client over a blocking loopback socket, for tests that must send what a
// proper client never would (broken JSON, a request cut short, a request byte by byte).
// Every read gives up after a bounded time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace brakmoor::test {

struct HttpAnswer {
  int status = 0;  // 0: no answer
  std::string headers;
  std::string body;
  bool closed = false;  // the server closed the connection after it
  // Header names are matched in any case (a balancer in between may send them in lower case).
  std::string Header(const std::string& name) const {
    auto lower = [](std::string t) {
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    const auto at = lower(headers).find("\r\n" + lower(name) + ": ");
    if (at == std::string::npos) return {};
    const auto start = at + name.size() + 4;
    return headers.substr(start, headers.find("\r\n", start) - start);
  }
};

class HttpProbe {
 public:
  // `from`: the loopback address to connect from (all of 127.0.0.0/8 is this machine's).
  explicit HttpProbe(std::uint16_t port, double readTimeoutSeconds = 3, const char* from = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{static_cast<time_t>(readTimeoutSeconds),
               static_cast<suseconds_t>((readTimeoutSeconds - static_cast<int>(readTimeoutSeconds)) * 1e6)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~HttpProbe() { ::close(fd_); }
  HttpProbe(const HttpProbe&) = delete;
  HttpProbe& operator=(const HttpProbe&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  static std::string Request(const std::string& method, const std::string& path, const std::string& body,
                             const std::string& ticket = {}) {
    std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!ticket.empty()) r += "Authorization: Bearer " + ticket + "\r\n";
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  HttpAnswer Post(const std::string& path, const std::string& body, const std::string& ticket = {}) {
    Send(Request("POST", path, body, ticket));
    return Read();
  }

  // One answer: its head, then Content-Length bytes of body.
  HttpAnswer Read() {
    HttpAnswer a;
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!Fill()) {
        a.closed = true;
        return a;
      }
    a.headers = buffer_.substr(0, headEnd + 2);
    std::size_t length = 0;
    const auto cl = a.Header("Content-Length");
    if (!cl.empty()) length = std::stoul(cl);
    while (buffer_.size() < headEnd + 4 + length)
      if (!Fill()) break;
    a.body = buffer_.substr(headEnd + 4, length);
    buffer_.erase(0, std::min(buffer_.size(), headEnd + 4 + length));
    if (a.headers.size() > 12) a.status = std::stoi(a.headers.substr(9, 3));
    a.closed = a.Header("Connection") == "close";
    return a;
  }
  // True once the server has closed the connection (within the read timeout).
  bool ClosedByServer() {
    while (Fill()) {
    }
    return eof_;
  }

 private:
  bool Fill() {
    char chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      eof_ = n == 0 || errno == ECONNRESET;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool eof_ = false;
  std::string buffer_;
};

}  // namespace brakmoor::test
