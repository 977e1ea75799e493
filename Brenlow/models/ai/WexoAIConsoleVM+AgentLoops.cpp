// The agent loops of the providers: Anthropic Messages, OpenAI chat
// completions (with its fallbacks when a model refuses the tools), OpenAI
// Responses and Gemini generateContent. They share one turn frame: a stop
// check, the turn status, the request off the main thread, then each tool
// call on a main-queue turn of its own (so Stop and the transcript keep
// answering between calls), at most 12 requests that carry tool calls.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/thread_group.h"

namespace brenlow::ai {

namespace {

using json = nlohmann::json;
using Provider = WexoAIPrefs::Provider;
using Role = WexoAIConsoleLine::Role;

struct ToolCall {
  std::string id;
  std::string name;
  json arguments = json::object();
};

std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json object_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : json::object();
}

json array_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : json::array();
}

// Arguments sent as JSON text: an object, else empty.
json parsed_arguments(const json& holder, const char* key) {
  auto it = holder.find(key);
  const std::string text = it != holder.end() && it->is_string() ? it->get<std::string>() : "{}";
  json parsed = json::parse(text, nullptr, false);
  return parsed.is_object() ? parsed : json::object();
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "\n" : "") + texts[i];
  return utilities::trimmed(out);
}

// RFC 3986's unreserved characters stay; every other byte is escaped.
std::string percent_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// One run of a provider loop. It lives in the closures of its pending steps
// and holds the console model and the engine until it ends; it is released
// on the main thread only.
class AgentLoop : public std::enable_shared_from_this<AgentLoop> {
 public:
  AgentLoop(std::shared_ptr<WexoAIConsoleVM> vm, WexoAIConsoleVM::AgentInput input, WexoAIConsoleVM::AgentDone done)
      : vm_(std::move(vm)), in_(std::move(input)), done_(std::move(done)) {}
  virtual ~AgentLoop() = default;

  // Resolves the model off the main thread, then starts the turns.
  void start() {
    auto self = shared_from_this();
    const Provider provider = in_.provider;
    const std::string key = in_.key;
    if (!platform::ThreadGroup::process().start([self = std::move(self), provider, key]() mutable {
          std::string model;
          std::string failure;
          try {
            WexoAITask task;
            model = WexoAIPrefs::resolveModel(task, provider, key);
          } catch (const std::exception& error) {
            failure = error.what();
          }
          platform::main_queue_post([self = std::move(self), model = std::move(model), failure = std::move(failure)] {
            if (!failure.empty()) {
              self->end(failure);
              return;
            }
            self->model_ = model;
            self->begin();
          });
        })) {
      end(std::string("The request could not be started."));
    }
  }

  // Ends the run once; later calls do nothing.
  void end(std::optional<std::string> error) {
    if (finished_) return;
    finished_ = true;
    WexoAIConsoleVM::AgentDone done = std::move(done_);
    done(std::move(error));
  }

 protected:
  // The first request of a fresh conversation.
  virtual void begin() {
    turn_ = 1;
    request_step();
  }
  virtual std::string url() const = 0;
  virtual std::map<std::string, std::string> headers() const = 0;
  virtual json body() const = 0;
  // Reads the reply's text and tool calls and keeps the model's turn.
  virtual void read(const json& reply, std::string* text, std::vector<ToolCall>* calls) = 0;
  // The results of the calls as the conversation's next turn.
  virtual void add_results(const std::vector<ToolCall>& calls, const std::vector<std::string>& results) = 0;
  // The sentence of an answer cut at the output limit; none when it is not.
  virtual std::optional<std::string> truncation(const json& /*reply*/) const { return std::nullopt; }
  // A failed request: true when the loop took it over (a fallback).
  virtual bool recover(const WexoAIError& /*error*/) { return false; }
  // The text the final-message handler gets.
  virtual std::string final_text(const std::string& text) const { return text; }

  void request_step() {
    if (vm_->stop_requested()) {
      vm_->append_and_save(Role::info, utilities::localized("Stopped by the user."));
      end(std::nullopt);
      return;
    }
    vm_->show_turn(turn_);
    post(url(), headers(), body());
  }


  std::shared_ptr<WexoAIConsoleVM> vm_;
  WexoAIConsoleVM::AgentInput in_;
  std::string model_;
  int turn_ = 1;
  // Whether any tool of this run has run (a restart would repeat its edits).
  bool tools_ran_ = false;

 private:
  void post(std::string address, std::map<std::string, std::string> fields, json payload) {
    auto self = shared_from_this();
    auto work = [self = std::move(self), address = std::move(address), fields = std::move(fields),
                 payload = std::move(payload)]() mutable {
      std::optional<json> reply;
      std::optional<WexoAIError> failure;
      try {
        WexoAITask task;
        reply = WexoOpenAIClient::postJSON(task, address, fields, payload);
      } catch (const WexoAIError& error) {
        failure = error;
      } catch (const std::exception& error) {
        failure = WexoAIError::api(error.what());
      }
      payload = json();
      platform::main_queue_post([self = std::move(self), reply = std::move(reply), failure = std::move(failure)] {
        if (failure) {
          if (!self->recover(*failure)) self->end(std::string(failure->what()));
          return;
        }
        self->land(*reply);
      });
    };
    if (!platform::ThreadGroup::process().start(std::move(work))) end(std::string("The request could not be started."));
  }

  void land(const json& reply) {
    {
      const std::string body = reply.dump(-1, ' ', false, json::error_handler_t::replace);
      std::size_t chars = 0;
      for (unsigned char c : body) chars += (c & 0xC0) != 0x80;
      const std::string line = "\u25c2 turn " + std::to_string(turn_) + " reply (" + std::to_string(chars) + " chars)";
      platform::log(platform::LogLevel::Debug, "", "AI " + line);
      utilities::WexoLogFile::log("AI", line);
    }
    std::string text;
    std::vector<ToolCall> calls;
    try {
      read(reply, &text, &calls);
    } catch (const WexoAIError& error) {
      end(std::string(error.what()));
      return;
    }
    if (calls.empty()) {
      if (std::optional<std::string> cut = truncation(reply)) {
        end(cut);
        return;
      }
      vm_->finish_agent_reply(final_text(text), *in_.engine);
      end(std::nullopt);
      return;
    }
    if (!utilities::trimmed(text).empty()) vm_->append_and_save(Role::assistant, text);
    calls_ = std::move(calls);
    results_.clear();
    next_call();
  }

  // Each call on a turn of the main queue of its own.
  void next_call() {
    auto self = shared_from_this();
    platform::main_queue_post([self = std::move(self)] {
      if (self->results_.size() == self->calls_.size()) {
        self->after_calls();
        return;
      }
      const ToolCall& call = self->calls_[self->results_.size()];
      self->tools_ran_ = true;
      self->results_.push_back(self->vm_->perform_tool_call(call.name, call.arguments, *self->in_.engine));
      self->next_call();
    });
  }

  void after_calls() {
    add_results(calls_, results_);
    if (turn_ >= WexoAIConsoleVM::kAgentTurnLimit) {
      vm_->append_and_save(Role::info, "Stopped after " + std::to_string(WexoAIConsoleVM::kAgentTurnLimit) +
                                           " tool turns \u2014 ask again to continue.");
      end(std::nullopt);
      return;
    }
    ++turn_;
    request_step();
  }

  WexoAIConsoleVM::AgentDone done_;
  bool finished_ = false;
  std::vector<ToolCall> calls_;
  std::vector<std::string> results_;
};

// ---- Anthropic Messages

class AnthropicLoop final : public AgentLoop {
 public:
  using AgentLoop::AgentLoop;

 protected:
  void begin() override {
    messages_ = json::array(
        {{{"role", "user"}, {"content", WexoOpenAIClient::anthropicUserContent(in_.user, in_.attachments)}}});
    AgentLoop::begin();
  }
  std::string url() const override { return WexoAIPrefs::apiBase(Provider::claude) + "/v1/messages"; }
  std::map<std::string, std::string> headers() const override {
    return {{"x-api-key", utilities::trimmed(in_.key)}, {"anthropic-version", "2023-06-01"}};
  }
  json body() const override {
    json b = {{"model", model_}, {"max_tokens", 32000}, {"messages", messages_}, {"tools", WexoAITool::anthropicTools()}};
    if (!in_.system.empty()) b["system"] = in_.system;
    return b;
  }
  void read(const json& reply, std::string* text, std::vector<ToolCall>* calls) override {
    const json content = array_member(reply, "content");
    std::vector<std::string> texts;
    for (const json& block : content) {
      if (!block.is_object()) continue;
      const std::string type = text_member(block, "type");
      if (type == "text") {
        auto t = block.find("text");
        if (t != block.end() && t->is_string()) texts.push_back(t->get<std::string>());
      } else if (type == "tool_use") {
        calls->push_back({text_member(block, "id"), text_member(block, "name"), object_member(block, "input")});
      }
    }
    *text = joined(texts);
    if (!calls->empty()) messages_.push_back({{"role", "assistant"}, {"content", content}});
  }
  void add_results(const std::vector<ToolCall>& calls, const std::vector<std::string>& results) override {
    json blocks = json::array();
    for (std::size_t i = 0; i < calls.size(); ++i)
      blocks.push_back({{"type", "tool_result"},
                        {"tool_use_id", calls[i].id},
                        {"content", results[i]},
                        {"is_error", WexoAITool::resultIsError(results[i])}});
    messages_.push_back({{"role", "user"}, {"content", std::move(blocks)}});
  }
  std::optional<std::string> truncation(const json& reply) const override {
    if (text_member(reply, "stop_reason") == "max_tokens")
      return std::string("Reply truncated: the model hit its output limit (max_tokens).");
    return std::nullopt;
  }

 private:
  json messages_;
};

// ---- OpenAI Responses

class ResponsesLoop final : public AgentLoop {
 public:
  ResponsesLoop(std::shared_ptr<WexoAIConsoleVM> vm, std::string model, WexoAIConsoleVM::AgentInput input,
                WexoAIConsoleVM::AgentDone done)
      : AgentLoop(std::move(vm), std::move(input), std::move(done)) {
    model_ = std::move(model);
  }
  void start_resolved() { begin(); }

 protected:
  void begin() override {
    tools_ = WexoAITool::openAIResponsesTools();
    json content;
    if (in_.attachments.empty()) {
      content = in_.user;
    } else {
      content = json::array({{{"type", "input_text"}, {"text", in_.user}}});
      for (const WexoAIAttachment& a : in_.attachments)
        content.push_back({{"type", "input_image"}, {"image_url", "data:" + a.mediaType + ";base64," + a.base64}});
    }
    input_ = json::array({{{"role", "user"}, {"content", std::move(content)}}});
    previous_.reset();
    AgentLoop::begin();
  }
  std::string url() const override { return WexoAIPrefs::apiBase(Provider::openai) + "/v1/responses"; }
  std::map<std::string, std::string> headers() const override {
    return {{"Authorization", "Bearer " + utilities::trimmed(in_.key)}};
  }
  json body() const override {
    json b = {{"model", model_}, {"input", input_}, {"tools", tools_}};
    if (!in_.system.empty()) b["instructions"] = in_.system;
    if (previous_) b["previous_response_id"] = *previous_;
    return b;
  }
  void read(const json& reply, std::string* text, std::vector<ToolCall>* calls) override {
    auto id = reply.find("id");
    if (id != reply.end() && id->is_string()) {
      previous_ = id->get<std::string>();
    } else {
      previous_.reset();
    }
    std::vector<std::string> texts;
    for (const json& item : array_member(reply, "output")) {
      if (!item.is_object()) continue;
      const std::string type = text_member(item, "type");
      if (type == "message") {
        for (const json& part : array_member(item, "content"))
          if (part.is_object() && text_member(part, "type") == "output_text") texts.push_back(text_member(part, "text"));
      } else if (type == "function_call") {
        calls->push_back({text_member(item, "call_id"), text_member(item, "name"), parsed_arguments(item, "arguments")});
      }
    }
    *text = joined(texts);
  }
  void add_results(const std::vector<ToolCall>& calls, const std::vector<std::string>& results) override {
    input_ = json::array();
    for (std::size_t i = 0; i < calls.size(); ++i)
      input_.push_back({{"type", "function_call_output"}, {"call_id", calls[i].id}, {"output", results[i]}});
  }
  std::optional<std::string> truncation(const json& reply) const override {
    if (text_member(reply, "status") == "incomplete" &&
        text_member(object_member(reply, "incomplete_details"), "reason") == "max_output_tokens")
      return std::string("Reply truncated: the model hit its output limit (max_output_tokens).");
    return std::nullopt;
  }

 private:
  json tools_;
  json input_;
  std::optional<std::string> previous_;
};

// ---- OpenAI chat completions

class ChatLoop final : public AgentLoop {
 public:
  using AgentLoop::AgentLoop;

 protected:
  void begin() override {
    if (WexoAIConsoleVM::openai_responses_models().count(model_)) {
      vm_->run_openai_responses_agent(model_, in_, [self = shared_from_this()](std::optional<std::string> error) {
        self->end(std::move(error));
      });
      return;
    }
    messages_ = json::array();
    if (!in_.system.empty()) messages_.push_back({{"role", "system"}, {"content", in_.system}});
    messages_.push_back({{"role", "user"}, {"content", WexoOpenAIClient::openAIUserContent(in_.user, in_.attachments)}});
    AgentLoop::begin();
  }
  std::string url() const override { return WexoAIPrefs::apiBase(Provider::openai) + "/v1/chat/completions"; }
  std::map<std::string, std::string> headers() const override {
    return {{"Authorization", "Bearer " + utilities::trimmed(in_.key)}};
  }
  json body() const override {
    json b = {{"model", model_}, {"messages", messages_}, {"tools", WexoAITool::openAIChatTools()}};
    if (WexoAIConsoleVM::openai_reasoning_off_models().count(model_)) b["reasoning_effort"] = "none";
    return b;
  }
  void read(const json& reply, std::string* text, std::vector<ToolCall>* calls) override {
    auto choices = reply.find("choices");
    if (choices == reply.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object())
      throw WexoAIError::badResponse();
    auto message = (*choices)[0].find("message");
    if (message == (*choices)[0].end() || !message->is_object()) throw WexoAIError::badResponse();
    *text = text_member(*message, "content");
    for (const json& call : array_member(*message, "tool_calls")) {
      if (!call.is_object()) continue;
      const json function = object_member(call, "function");
      calls->push_back({text_member(call, "id"), text_member(function, "name"), parsed_arguments(function, "arguments")});
    }
    if (!calls->empty()) messages_.push_back(*message);
  }
  void add_results(const std::vector<ToolCall>& calls, const std::vector<std::string>& results) override {
    for (std::size_t i = 0; i < calls.size(); ++i)
      messages_.push_back({{"role", "tool"}, {"tool_call_id", calls[i].id}, {"content", results[i]}});
  }
  bool recover(const WexoAIError& error) override {
    if (error.kind() != WexoAIError::Kind::http || error.status() != 400 || !isToolOrReasoningRejection(error.what()))
      return false;
    // A fresh conversation would repeat the edits the tools already made.
    if (tools_ran_) return false;
    const std::string text = error.what();
    if (WexoAIConsoleVM::openai_reasoning_off_models().count(model_)) {
      WexoAIConsoleVM::openai_responses_models().insert(model_);
      platform::log(platform::LogLevel::Warn, "",
                    "AI \u25b8 " + model_ + " refused the function tools on chat/completions even with reasoning_effort none (" +
                        text + ") \u2014 running the agent loop on the Responses API for this session");
      utilities::WexoLogFile::log("AI", "\u2717 " + model_ + ": " + text + " \u2014 switching to /v1/responses");
      vm_->append_and_save(Role::info, model_ + utilities::localized(" does not accept the tools on chat/completions "
                                                                     "\u2014 using the Responses API for this session."));
    } else {
      WexoAIConsoleVM::openai_reasoning_off_models().insert(model_);
      platform::log(platform::LogLevel::Warn, "",
                    "AI \u25b8 " + model_ + " refused the function tools with the default reasoning (" + text +
                        ") \u2014 retrying with reasoning_effort none for this session");
      utilities::WexoLogFile::log("AI", "\u2717 " + model_ + ": " + text + " \u2014 retrying with reasoning_effort none");
      vm_->append_and_save(Role::info, model_ + utilities::localized(" did not accept the tools with its default "
                                                                     "reasoning \u2014 retrying with reasoning off for "
                                                                     "this session."));
    }
    begin();
    return true;
  }

 private:
  json messages_;
};

// ---- Gemini generateContent

class GeminiLoop final : public AgentLoop {
 public:
  using AgentLoop::AgentLoop;

 protected:
  void begin() override {
    if (model_.empty()) {
      end(std::string("No Gemini model is chosen \u2014 pick one in Settings \u25b8 AI."));
      return;
    }
    contents_ = json::array({{{"role", "user"}, {"parts", WexoOpenAIClient::geminiParts(in_.user, in_.attachments)}}});
    AgentLoop::begin();
  }
  std::string url() const override {
    return WexoAIPrefs::apiBase(Provider::gemini) + "/v1beta/models/" + percent_encoded(model_) + ":generateContent";
  }
  std::map<std::string, std::string> headers() const override {
    return {{"x-goog-api-key", utilities::trimmed(in_.key)}};
  }
  json body() const override {
    json b = {{"contents", contents_},
              {"tools", json::array({{{"function_declarations", WexoAITool::geminiFunctionDeclarations()}}})}};
    if (!in_.system.empty()) b["system_instruction"] = {{"parts", json::array({{{"text", in_.system}}})}};
    return b;
  }
  void read(const json& reply, std::string* text, std::vector<ToolCall>* calls) override {
    json content = json::object();
    auto candidates = reply.find("candidates");
    if (candidates != reply.end() && candidates->is_array() && !candidates->empty() && (*candidates)[0].is_object())
      content = object_member((*candidates)[0], "content");
    std::vector<std::string> texts;
    for (const json& part : array_member(content, "parts")) {
      if (!part.is_object()) continue;
      auto t = part.find("text");
      if (t != part.end() && t->is_string()) texts.push_back(t->get<std::string>());
      auto call = part.find("functionCall");
      if (call != part.end() && call->is_object())
        calls->push_back({"", text_member(*call, "name"), object_member(*call, "args")});
    }
    *text = joined(texts);
    if (!calls->empty()) {
      content["role"] = "model";
      contents_.push_back(std::move(content));
    }
  }
  void add_results(const std::vector<ToolCall>& calls, const std::vector<std::string>& results) override {
    json parts = json::array();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      json response = json::parse(results[i], nullptr, false);
      if (!response.is_object()) response = {{"result", results[i]}};
      parts.push_back({{"functionResponse", {{"name", calls[i].name}, {"response", std::move(response)}}}});
    }
    contents_.push_back({{"role", "user"}, {"parts", std::move(parts)}});
  }

 private:
  json contents_;
};

}  // namespace

void WexoAIConsoleVM::run_anthropic_agent(AgentInput input, AgentDone done) {
  std::make_shared<AnthropicLoop>(shared_from_this(), std::move(input), std::move(done))->start();
}

void WexoAIConsoleVM::run_openai_agent(AgentInput input, AgentDone done) {
  std::make_shared<ChatLoop>(shared_from_this(), std::move(input), std::move(done))->start();
}

void WexoAIConsoleVM::run_openai_responses_agent(std::string model, AgentInput input, AgentDone done) {
  std::make_shared<ResponsesLoop>(shared_from_this(), std::move(model), std::move(input), std::move(done))
      ->start_resolved();
}

void WexoAIConsoleVM::run_gemini_agent(AgentInput input, AgentDone done) {
  std::make_shared<GeminiLoop>(shared_from_this(), std::move(input), std::move(done))->start();
}

}  // namespace brenlow::ai
