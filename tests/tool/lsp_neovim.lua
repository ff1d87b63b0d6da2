-- kx7resp-tool lsp driven by Neovim's own client, headless: diagnostics, completion, hover, a
-- code action and formatting on an ASCII file with LF line ends and on a file with non-ASCII
-- text before its findings. What the editor shows is written to the transcript and compared
-- with what it must be; any difference fails the run (exit code 1).
-- Run as: KX7_TOOL=... KX7_DIR=... nvim --headless --clean -u NONE -c 'luafile lsp_neovim.lua'
local tool = assert(os.getenv('KX7_TOOL'))
local dir = assert(os.getenv('KX7_DIR'))
local transcript, failures = {}, {}

local function say(line) table.insert(transcript, line) end

local function expect(what, actual, expected)
  if not vim.deep_equal(actual, expected) then
    table.insert(failures, what .. ':\n  got      ' .. vim.inspect(actual) .. '\n  expected ' .. vim.inspect(expected))
  end
end

local function write(path, bytes)
  local file = assert(io.open(path, 'wb'))
  file:write(bytes)
  file:close()
end

local published, versions, exit_code = {}, {}, nil
local client_id = vim.lsp.start_client({
  name = 'kx7resp',
  cmd = { tool, 'lsp' },
  root_dir = dir,
  flags = { debounce_text_changes = 0 },
  handlers = {
    ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
      published[result.uri] = (published[result.uri] or 0) + 1
      versions[result.uri] = result.version
      return vim.lsp.handlers['textDocument/publishDiagnostics'](err, result, ctx, config)
    end,
  },
  on_exit = function(code) exit_code = code end,
})
local client = vim.lsp.get_client_by_id(client_id)

-- Runs change, then waits for the diagnostics of the buffer as it has become: an edit of
-- several parts reaches the server as several changes, each with its own diagnostics.
local function diagnosed(uri, change)
  local bufnr = vim.uri_to_bufnr(uri)
  local before = published[uri] or 0
  change()
  assert(vim.wait(10000, function()
    return (published[uri] or 0) > before and versions[uri] == vim.lsp.util.buf_versions[bufnr]
  end), 'no diagnostics for ' .. uri)
end

local function open(path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local bufnr = vim.api.nvim_get_current_buf()
  local uri = vim.uri_from_bufnr(bufnr)
  diagnosed(uri, function() vim.lsp.buf_attach_client(bufnr, client_id) end)
  return bufnr, uri
end

-- As the editor shows them: line:column-line:column in bytes of the buffer, from 1.
local function diagnostics(bufnr)
  local found = vim.diagnostic.get(bufnr)
  table.sort(found, function(a, b)
    if a.lnum ~= b.lnum then return a.lnum < b.lnum end
    return a.col < b.col
  end)
  local lines = {}
  for _, d in ipairs(found) do
    table.insert(lines, string.format('%d:%d-%d:%d %s %s: %s', d.lnum + 1, d.col + 1, d.end_lnum + 1,
      d.end_col + 1, d.code, d.severity == vim.diagnostic.severity.ERROR and 'error' or 'warning', d.message))
  end
  return lines
end

local function show_diagnostics(bufnr, title)
  say('diagnostics ' .. title .. ':')
  local lines = diagnostics(bufnr)
  for _, line in ipairs(lines) do say('  ' .. line) end
  return lines
end

-- Position parameters for a byte of a line (both from 0), in the client's UTF-16 units.
local function at(bufnr, line, byte)
  local text = vim.api.nvim_buf_get_lines(bufnr, line, line + 1, false)[1] or ''
  local _, units = vim.str_utfindex(text, byte)
  return { textDocument = { uri = vim.uri_from_bufnr(bufnr) }, position = { line = line, character = units } }
end

local function request(method, params, bufnr)
  local response = client.request_sync(method, params, 10000, bufnr)
  assert(response and not response.err, method .. ': ' .. vim.inspect(response))
  return response.result
end

local function line(bufnr, n) return vim.api.nvim_buf_get_lines(bufnr, n, n + 1, false)[1] end

local function complete(bufnr, n, byte, label)
  local items = request('textDocument/completion', at(bufnr, n, byte), bufnr).items
  local labels, chosen = {}, nil
  for _, item in ipairs(items) do
    table.insert(labels, item.label)
    if item.label == label then chosen = item end
  end
  say(string.format('completion at %d:%d: %d items, first %s', n + 1, byte + 1, #items,
    table.concat(vim.list_slice(labels, 1, 4), ', ')))
  assert(chosen, 'no completion ' .. label)
  say('  ' .. chosen.label .. ' (' .. chosen.detail .. ')')
  return chosen, labels
end

local function hover(bufnr, n, byte)
  local result = request('textDocument/hover', at(bufnr, n, byte), bufnr)
  say(string.format('hover at %d:%d:', n + 1, byte + 1))
  for text in vim.gsplit(result.contents.value, '\n') do
    if text ~= '' then say('  ' .. text) end
  end
  return result.contents.value
end

local function code_action(bufnr, uri, n, title)
  local params = {
    textDocument = { uri = uri },
    range = { start = { line = n, character = 0 }, ['end'] = { line = n, character = 0 } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(bufnr, n) },
  }
  local titles, chosen = {}, nil
  for _, action in ipairs(request('textDocument/codeAction', params, bufnr)) do
    table.insert(titles, action.title)
    if action.title == title then chosen = action end
  end
  say(string.format('code actions on line %d: %s', n + 1, table.concat(titles, '; ')))
  assert(chosen, 'no code action ' .. title)
  diagnosed(uri, function() vim.lsp.util.apply_workspace_edit(chosen.edit, client.offset_encoding) end)
end

local function format(bufnr, uri)
  local edits = request('textDocument/formatting',
    { textDocument = { uri = uri }, options = { tabSize = 4, insertSpaces = true } }, bufnr)
  say(string.format('formatting: %d edits', #edits))
  if #edits > 0 then
    diagnosed(uri, function() vim.lsp.util.apply_text_edits(edits, bufnr, client.offset_encoding) end)
  end
  return #edits
end

local ok, problem = pcall(function()
  -- An ASCII file with LF line ends: Neovim reads it as a Unix file and hands over LF, so the
  -- line-end finding must come from the bytes on disk.
  local ascii = dir .. '/ascii.rsp'
  write(ascii, table.concat({ '* ++HubProd++', '', 'COMP = ++HubComp++', 'OVERWRITE = yes',
    'CFGUPDATE = AUTO', 'SAVEBACKUP = NO', '', 'AGENTPRIO = 250', 'DIR_CACHE = YES',
    '*DIAGLEVEL         = 0 - 4', '' }, '\n'))
  local bufnr, uri = open(ascii)
  expect('ASCII diagnostics', show_diagnostics(bufnr, 'ascii.rsp'), {
    '1:14-1:14 KX103 warning: 10 of 10 lines end in LF only; the dialog ends every line with CR LF',
    '4:13-4:16 KX108 warning: OVERWRITE = yes differs from YES in letter case',
    '8:1-8:10 KX301 error: unknown parameter AGENTPRIO; did you mean AGENTPRI?',
  })
  -- Over the comment line: the choice turns it into a setting.
  local item = complete(bufnr, 9, 5, 'DIAGLEVEL')
  diagnosed(uri, function() vim.lsp.util.apply_text_edits({ item.textEdit }, bufnr, client.offset_encoding) end)
  expect('completed name', line(bufnr, 9), 'DIAGLEVEL         = ')
  local _, values = complete(bufnr, 9, 20, '4')
  expect('values of DIAGLEVEL', values, { '0', '4' })
  local help = hover(bufnr, 8, 2)
  expect('hover names the description', help:find('Description: `YES or NO`', 1, true) ~= nil, true)
  code_action(bufnr, uri, 7, 'write AGENTPRI')
  expect('mended name', line(bufnr, 7), 'AGENTPRI = 250')
  format(bufnr, uri)
  expect('formatted', vim.api.nvim_buf_get_lines(bufnr, 2, 9, false), {
    'COMP              = ++HubComp++', 'OVERWRITE         = yes', 'CFGUPDATE         = AUTO',
    'SAVEBACKUP        = NO', '', 'AGENTPRI          = 250', 'DIR_CACHE         = YES' })
  expect('ASCII diagnostics after the edits', show_diagnostics(bufnr, 'ascii.rsp after the edits'), {
    '1:14-1:14 KX103 warning: 10 of 10 lines end in LF only; the dialog ends every line with CR LF',
    '4:21-4:24 KX108 warning: OVERWRITE = yes differs from YES in letter case',
    '8:21-8:24 KX304 error: AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431',
    '10:21-10:21 KX304 error: DIAGLEVEL = "" is not 0 - 4',
  })

  -- Non-ASCII text before the findings, CR LF throughout (a DOS file to Neovim) and a
  -- byte-order mark, which Neovim keeps to itself: the mark's finding comes from the disk, the
  -- others must land on the bytes they name, and the edits must replace exactly them.
  local wide = dir .. '/wide.rsp'
  write(wide, '\239\187\191' .. table.concat({ '* ++HubProd++ Ünïcödé 日本語', '',
    'COMP              = ++HubComp++', 'OVERWRITE         = YES', 'CFGUPDATE         = AUTO',
    'SAVEBACKUP        = NO', 'KX7DBDFT          = 日本語日本語日本', 'AGENTPRÏ          = 250',
    '*DIAGLEVEL         = 0 - 4 😀', '*KX7CHKPTR         = ON', '' }, '\r\n'))
  bufnr, uri = open(wide)
  local mark = '1:1-1:1 KX102 error: the file starts with a byte-order mark (EF BB BF), which the dialog never writes; save it without one'
  local long = '7:21-7:45 KX306 warning: KX7DBDFT = 日本語日本語日本 is 24 bytes long, more than 8; it fits only if a character of several bytes counts once (8 characters)'
  expect('non-ASCII diagnostics', show_diagnostics(bufnr, 'wide.rsp'), {
    mark, long,
    '8:1-8:10 KX301 error: unknown parameter AGENTPRÏ; did you mean AGENTPRI?',
    "9:22-9:32 KX402 warning: *DIAGLEVEL = 0 - 4 😀 differs from this catalogue's description: 0 - 4",
    '10:22-10:24 KX401 warning: *KX7CHKPTR = ON is a comment, so the value is not used',
  })
  item = complete(bufnr, 8, 5, 'DIAGLEVEL')
  diagnosed(uri, function() vim.lsp.util.apply_text_edits({ item.textEdit }, bufnr, client.offset_encoding) end)
  expect('completed name after non-ASCII', line(bufnr, 8), 'DIAGLEVEL         = ')
  hover(bufnr, 6, 3)
  code_action(bufnr, uri, 7, 'write AGENTPRI')
  expect('mended name after non-ASCII', line(bufnr, 7), 'AGENTPRI          = 250')
  code_action(bufnr, uri, 9, 'remove the asterisk, so that the line sets KX7CHKPTR')
  expect('the comment is a setting', line(bufnr, 9), 'KX7CHKPTR         = ON')
  expect('nothing to align', format(bufnr, uri), 0)
  expect('non-ASCII diagnostics after the edits', show_diagnostics(bufnr, 'wide.rsp after the edits'), {
    mark, long,
    '8:21-8:24 KX304 error: AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431',
    '9:21-9:21 KX304 error: DIAGLEVEL = "" is not 0 - 4',
  })

  client.stop()
  assert(vim.wait(10000, function() return exit_code ~= nil end), 'the server did not end')
  say('server exit code: ' .. exit_code)
  expect('exit code after shutdown and exit', exit_code, 0)
end)
if not ok then table.insert(failures, 'run: ' .. tostring(problem)) end

write(os.getenv('KX7_TRANSCRIPT') or (dir .. '/transcript.txt'), table.concat(transcript, '\n') .. '\n')
for _, failure in ipairs(failures) do io.stderr:write(failure .. '\n') end
os.exit(#failures == 0 and 0 or 1)
