// Drives `quillbay-cli mcp` through the reference MCP client over stdio, as a coding agent
// does, and prints one JSON line per step on standard output for the C++ test to check.
//
//   node client.mjs tour <cli> <home>, then {"project": …, "held": …} as one line on stdin
//     (not as arguments: a command line naming the held path would make this process one of
//     its users) — initialize, tools/list, plan_cleanup, open_plan, get_receipt (wait 1, then wait 600
//     after a "waiting" line: the test writes the receipt meanwhile), explain_item.
//   node client.mjs close-during-wait <cli> <home>
//     closes the connection during a 600 s get_receipt; says how and when the server ended.
//
// The client passes the server only the few variables it passes every server (HOME, PATH,
// USER …); HOME is given explicitly so it is the fixture's.
import { createInterface } from 'node:readline';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { getDefaultEnvironment, StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const [scenario, cli, home] = process.argv.slice(2);
const longCall = { timeout: 700_000 };

function report(step, fields = {}) {
  process.stdout.write(JSON.stringify({ step, ...fields }) + '\n');
}

async function connect() {
  const transport = new StdioClientTransport({
    command: cli,
    args: ['mcp'],
    env: { ...getDefaultEnvironment(), HOME: home },
    stderr: 'pipe',
  });
  let stderr = '';
  transport.stderr.on('data', (chunk) => { stderr += chunk; });

  // Keeps every message the server sent, so the raw initialize reply can be shown.
  const received = [];
  let handler;
  Object.defineProperty(transport, 'onmessage', {
    get: () => handler,
    set: (next) => {
      handler = next && ((message, extra) => {
        received.push(message);
        next(message, extra);
      });
    },
  });

  const client = new Client({ name: 'quillbay-test', version: '1.0.0' });
  await client.connect(transport);
  return { client, transport, received, stderr: () => stderr };
}

async function call(client, name, args, options) {
  const started = Date.now();
  const result = await client.callTool({ name, arguments: args }, undefined, options);
  return { result, ms: Date.now() - started };
}

async function firstLine() {
  for await (const line of createInterface({ input: process.stdin })) return line;
  throw new Error('no parameters on stdin');
}

async function tour() {
  const { project, held } = JSON.parse(await firstLine());
  const { client, transport, received, stderr } = await connect();
  const init = received.find((message) => message.result && message.result.serverInfo);
  report('initialize', {
    protocolVersion: init.result.protocolVersion,
    serverInfo: client.getServerVersion(),
    capabilities: client.getServerCapabilities(),
    instructions: client.getInstructions(),
  });

  const { tools } = await client.listTools();
  report('tools/list', { names: tools.map((tool) => tool.name) });

  const planned = await call(client, 'plan_cleanup', { project });
  report('plan_cleanup', planned);
  const plan = JSON.parse(planned.result.content[0].text).plan;

  report('open_plan', await call(client, 'open_plan', { plan_id: plan }));
  report('get_receipt', await call(client, 'get_receipt', { plan_id: plan, wait_seconds: 1 }));

  report('waiting', { plan });
  report('get_receipt', await call(client, 'get_receipt', { plan_id: plan, wait_seconds: 600 }, longCall));
  report('get_receipt', await call(client, 'get_receipt', { plan_id: plan }));

  report('explain_item', await call(client, 'explain_item', { path: held }));

  const pid = transport.pid;
  await client.close();
  report('closed', { pid, stderr: stderr() });
}

async function closeDuringWait() {
  const { client, transport, stderr } = await connect();
  // The SDK keeps the child process to itself; its exit is watched through that field.
  const child = transport._process;
  const ended = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
  });
  const waiting = client
    .callTool({ name: 'get_receipt', arguments: { plan_id: '0badf00d', wait_seconds: 600 } }, undefined, longCall)
    .then(() => 'answered', (error) => `failed: ${error.message}`);
  // Long enough for the server to be inside the wait.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const closing = Date.now();
  await client.close();
  const { code, signal } = await ended;
  report('closed', {
    ms: Date.now() - closing,
    exitCode: code,
    signal,
    call: await waiting,
    stderr: stderr(),
  });
}

try {
  if (scenario === 'tour') await tour();
  else if (scenario === 'close-during-wait') await closeDuringWait();
  else throw new Error(`unknown scenario ${scenario}`);
  process.exit(0);
} catch (error) {
  report('error', { message: String(error && error.stack ? error.stack : error) });
  process.exit(1);
}
