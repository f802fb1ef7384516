#include "ScoreHttp.h"

#include <regex>

namespace zendrik::scores {

void ServeScores(httplib::Server& Server, TScoreService& Service) {
  // A client that stalls must not hold one of the few worker threads long.
  Server.set_read_timeout(5);
  Server.set_write_timeout(5);
  Server.set_keep_alive_timeout(5);
  // Every request is a GET; a body has nothing to say.
  Server.set_payload_max_length(4096);
  Server.set_default_headers({{"Cache-Control", "no-store"}});
  // The route is a regular expression: the dot in the path must be literal.
  Server.Get(std::regex_replace(std::string(ScriptPath), std::regex("\\."), "\\."),
             [&Service](const httplib::Request& Request, httplib::Response& Response) {
               // httplib routes HEAD here as well; a HEAD must not issue a
               // token or store a score that no one reads the answer to.
               if (Request.method != "GET") {
                 Response.status = 405;
                 Response.set_header("Allow", "GET");
                 Response.set_content("only GET is served", "text/plain; charset=utf-8");
                 return;
               }
               // The raw query rather than httplib's parameters: the service
               // sees exactly what was sent.
               const size_t Mark = Request.target.find('?');
               const std::string_view Query =
                   Mark == std::string::npos ? std::string_view()
                                             : std::string_view(Request.target).substr(Mark + 1);
               TReply Reply = Service.HandleQuery(Query);
               Response.status = Reply.Status;
               Response.set_content(Reply.Body, Reply.ContentType);
             });
  // Other paths and methods, and requests httplib refuses itself, still get
  // a one-line reason.
  Server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& Response) {
        if (!Response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Response.set_content(Response.status == 404
                                 ? "no such address"
                                 : "request refused (HTTP " + std::to_string(Response.status) + ")",
                             "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }));
}

}  // namespace zendrik::scores
