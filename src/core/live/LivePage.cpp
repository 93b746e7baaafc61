/*
 * Builds the live results page as one HTML string with its style and script inline, putting the
 * event's name in at each @EVENT@ mark. On load the script takes a team number from the "team"
 * query value or the phone's local storage. It then fetches /data/standings and, once a team is
 * chosen, /data/team/N, and draws the status line, the standings, the seats and the match history;
 * the Travellers tab fetches /data/board/R/B for the chosen round and board. Three seconds after
 * the first fetch settles, it opens /events and fetches again whenever a message's number differs
 * from the version last read. It falls back to asking every two seconds when the browser has no
 * EventSource or the stream is closed for good.
 */
#include "live/LivePage.h"

#include "app/TextUtil.h"

namespace kestrova::live {

namespace {

// Every text of the data is put in the page as text (textContent), never as markup.
const char* kPage = R"KV(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<meta name="color-scheme" content="light">
<title>@EVENT@ - live results</title>
<style>
*{box-sizing:border-box}
body{margin:0;font:15px/1.35 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;background:#eef1f5;color:#1c2430}
header{background:#17324d;color:#fff;padding:12px 14px 10px;position:sticky;top:0;z-index:2}
h1{font-size:18px;margin:0;font-weight:600;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
#status{font-size:13px;opacity:.85;margin-top:2px;display:flex;align-items:center;gap:6px}
#dot{width:8px;height:8px;border-radius:50%;background:#9aa5b1;display:inline-block}
#dot.on{background:#4cd17b}
main{max-width:860px;margin:0 auto;padding:10px}
.card{background:#fff;border-radius:12px;box-shadow:0 1px 3px rgba(0,0,0,.08);padding:12px 14px;margin-bottom:10px}
.card h2{font-size:13px;text-transform:uppercase;letter-spacing:.05em;color:#5b6b7c;margin:0 0 8px;font-weight:600}
.team{font-size:17px;font-weight:600}
.muted{color:#5b6b7c;font-size:13px}
.seat{display:flex;gap:10px;align-items:center;padding:8px 0;border-top:1px solid #eef1f5}
.seat:first-of-type{border-top:0}
.tbl{background:#17324d;color:#fff;border-radius:10px;min-width:58px;text-align:center;padding:6px 4px}
.tbl b{display:block;font-size:22px;line-height:1.1}
.tbl span{font-size:11px;opacity:.8}
.dir{display:inline-block;font-weight:700;border-radius:6px;padding:1px 6px;font-size:13px;background:#ffe08a;color:#4a3800}
.dir.EW{background:#b9e4ff;color:#0b3a5a}
.pick{display:flex;gap:8px}
.pick input{flex:1;font:inherit;padding:9px 10px;border:1px solid #c9d2dc;border-radius:8px;min-width:0}
button{font:inherit;border:0;border-radius:8px;padding:9px 12px;background:#17324d;color:#fff}
button.link{background:none;color:#2a6bb0;padding:0 4px;font-size:13px}
.tabs{display:flex;gap:4px;background:#dde3ea;border-radius:10px;padding:3px;margin-bottom:10px}
.tabs button{flex:1;background:none;color:#1c2430;padding:7px 4px;font-size:14px}
.tabs button.on{background:#fff;box-shadow:0 1px 2px rgba(0,0,0,.12);font-weight:600}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch}
table{border-collapse:collapse;width:100%;font-size:14px}
th{font-size:12px;color:#5b6b7c;font-weight:600;text-align:right;padding:5px 6px;border-bottom:1px solid #dde3ea;white-space:nowrap}
td{padding:6px;text-align:right;border-bottom:1px solid #f0f2f5;white-space:nowrap}
td.name,th.name{text-align:left;white-space:normal;min-width:120px}
td.pl{font-weight:600}
tr.me td{background:#fff5cc}
@media (max-width:430px){table{font-size:13px}th,td{padding:5px 3px}td.name,th.name{min-width:84px}}
.chips{display:flex;flex-wrap:wrap;gap:6px;margin:6px 0 10px}
.chips button{background:#eef1f5;color:#1c2430;padding:6px 10px;min-width:40px}
.chips button.on{background:#17324d;color:#fff}
.inplay{color:#b5651d;font-size:12px}
.hidden{display:none}
</style></head>
<body>
<header><h1 id="event">@EVENT@</h1><div id="status"><span id="dot"></span><span id="round">Connecting...</span></div></header>
<main>
<section class="card" id="where">
 <h2>Where we sit</h2>
 <div id="pick" class="hidden"><div class="muted" style="margin-bottom:6px">Your team's number or name, once: this phone remembers it.</div>
  <form class="pick" id="pickform"><input id="pickin" list="teamlist" placeholder="Team number or name" autocomplete="off"><datalist id="teamlist"></datalist><button>Follow</button></form>
  <div id="pickmsg" class="muted"></div></div>
 <div id="mine" class="hidden"><div><span class="team" id="myname"></span> <button class="link" id="change">change</button></div>
  <div class="muted" id="mysum"></div><div id="seats"></div></div>
</section>
<div class="tabs" id="tabs"><button data-t="standings" class="on">Standings</button><button data-t="history">Our matches</button><button data-t="travellers">Travellers</button></div>
<section class="card" id="standings"><h2 id="sttitle">Standings</h2><div class="scroll"><table id="sttable"></table></div></section>
<section class="card hidden" id="history"><h2>Our matches</h2><div id="histbody" class="scroll"></div></section>
<section class="card hidden" id="travellers"><h2>Travellers</h2><div class="muted">A board shows here once every table of its round has played it.</div>
 <div class="chips" id="rounds"></div><div class="chips" id="boards"></div><div class="scroll" id="travbody"></div></section>
</main>
<script>
"use strict";
const $=id=>document.getElementById(id);
const KEY="kestrova-live-team";
let data=null,team=null,teamDoc=null,version=-1,tab="standings",trRound=0,trBoard=0;
function el(tag,text,cls){const e=document.createElement(tag);if(text!==undefined&&text!==null)e.textContent=String(text);if(cls)e.className=cls;return e;}
async function get(path){const r=await fetch(path,{cache:"no-cache"});if(!r.ok)throw new Error(r.status);return r.json();}
function teamLabel(no){const n=data&&data.names?data.names[no]:"";return "Team "+no+(n?" \u00b7 "+n:"");}
function load(){
 // A link or QR code may name the team ("/?team=12"); this phone then remembers it.
 const q=parseInt(new URLSearchParams(location.search).get("team")||"",10);
 if(q>0){localStorage.setItem(KEY,String(q));history.replaceState(null,"","/");}
 team=parseInt(localStorage.getItem(KEY)||"",10);if(!(team>0))team=null;}
function renderStatus(){
 if(!data){return;}
 $("event").textContent=data.event||data.heading;document.title=(data.event||data.heading)+" - live results";
 $("round").textContent=!data.ok?data.message:("Round "+data.round+" of "+data.rounds+(data.awaiting>0?" \u00b7 "+data.awaiting+" result"+(data.awaiting==1?"":"s")+" to come":" \u00b7 complete"));
}
function renderStandings(){
 const t=$("sttable"),h=data.standings.head,rows=data.standings.rows;
 const cf=rows.some(r=>r[4]!=="");
 const cols=[0,1,2,cf?3:-1,cf?4:-1,5,6,7,8,9,10].filter(c=>c>=0);
 const label={0:"Pl",1:"No",2:"Team",3:"VPs",4:"C/F",5:cf?"Total":"VPs",6:"Bds",7:"W",8:"D",9:"TB",10:"IQ"};
 const frag=document.createDocumentFragment();const hr=el("tr");
 for(const c of cols){const th=el("th",label[c]);th.title=h[c];if(c==2)th.className="name";hr.appendChild(th);}
 frag.appendChild(hr);
 for(const r of rows){const tr=el("tr");if(team&&parseInt(r[1],10)===team)tr.className="me";
  for(const c of cols){const td=el("td",r[c]);if(c==2)td.className="name";if(c==0)td.className="pl";tr.appendChild(td);}
  frag.appendChild(tr);}
 t.replaceChildren(frag);
 $("sttitle").textContent=data.ok?("Standings after round "+data.round+(data.awaiting>0?" (in play)":"")):"Standings";
 const dl=$("teamlist"),opts=document.createDocumentFragment();
 for(const r of rows){const o=el("option");o.value=r[1]+" "+r[2];opts.appendChild(o);}
 dl.replaceChildren(opts);
}
function renderWhere(){
 const mine=team&&teamDoc&&teamDoc.team===team;
 $("pick").classList.toggle("hidden",!!team);$("mine").classList.toggle("hidden",!team);
 if(!team)return;
 $("myname").textContent=mine?("Team "+team+(teamDoc.name?" \u00b7 "+teamDoc.name:"")):("Team "+team);
 const s=$("seats"),frag=document.createDocumentFragment();
 if(mine){
  const row=data.standings.rows.find(r=>parseInt(r[1],10)===team);
  $("mysum").textContent=row?("Place "+row[0]+" \u00b7 "+row[5]+" VPs"):"";
  if(!teamDoc.seats.length)frag.appendChild(el("div","No table in round "+teamDoc.round+".","muted"));
  for(const x of teamDoc.seats){const d=el("div",null,"seat"),b=el("div",null,"tbl");
   b.appendChild(el("span",x.section?x.section:"Table"));b.appendChild(el("b",x.table));d.appendChild(b);
   const info=el("div");const l1=el("div");l1.appendChild(el("span",x.direction,"dir "+x.direction));
   l1.appendChild(document.createTextNode(" v Team "+x.opponent+(x.triple?" (triple)":"")));info.appendChild(l1);
   if(x.opponentName)info.appendChild(el("div",x.opponentName,"muted"));
   if(x.boards.length)info.appendChild(el("div","Boards "+(x.boards.length>2&&x.boards[x.boards.length-1]-x.boards[0]==x.boards.length-1?x.boards[0]+"\u2013"+x.boards[x.boards.length-1]:x.boards.join(", ")),"muted"));
   d.appendChild(info);frag.appendChild(d);}
 }
 s.replaceChildren(frag);
}
function renderHistory(){
 const b=$("histbody");
 if(!team||!teamDoc){b.replaceChildren(el("div","Choose your team above to see its matches.","muted"));return;}
 const t=el("table"),hr=el("tr");
 for(const h of ["Rd","Opp","Tbl","IMPs","VPs","Total","Pl"])hr.appendChild(el("th",h));t.appendChild(hr);
 for(const m of teamDoc.history){const tr=el("tr");
  for(const v of [m.round,m.opponents||"\u2013",m.table?((m.section?m.section+" ":"")+m.table):"",m.imps,m.vps,m.total,m.place||"\u2013"])tr.appendChild(el("td",v));
  if(m.inPlay){tr.children[4].appendChild(el("div","in play","inplay"));}
  t.appendChild(tr);}
 b.replaceChildren(t);
}
function chip(text,on,fn){const c=el("button",text);if(on)c.className="on";c.onclick=fn;return c;}
async function renderTravellers(){
 const list=data.travellers||[];
 if(!list.length){$("rounds").replaceChildren();$("boards").replaceChildren();$("travbody").replaceChildren(el("div","No board is finished yet.","muted"));return;}
 if(!list.some(x=>x[0]===trRound))trRound=list[list.length-1][0];
 const boards=list.find(x=>x[0]===trRound)[1];
 if(!boards.includes(trBoard))trBoard=boards[0];
 $("rounds").replaceChildren(...list.map(x=>chip("Rd "+x[0],x[0]===trRound,()=>{trRound=x[0];trBoard=0;renderTravellers();})));
 $("boards").replaceChildren(...boards.map(b=>chip(b,b===trBoard,()=>{trBoard=b;renderTravellers();})));
 try{const d=await get("/data/board/"+trRound+"/"+trBoard);
  const t=el("table"),hr=el("tr");for(const h of d.head)hr.appendChild(el("th",h));t.appendChild(hr);
  for(const r of d.rows){const tr=el("tr");if(team&&(parseInt(r[2],10)===team||parseInt(r[3],10)===team))tr.className="me";
   for(const v of r)tr.appendChild(el("td",v));t.appendChild(tr);}
  $("travbody").replaceChildren(el("div","Board "+d.board+" \u00b7 Round "+d.round+" \u00b7 Dealer "+d.dealer,"muted"),t);
 }catch(e){$("travbody").replaceChildren(el("div","Not available.","muted"));}
}
async function refresh(){
 try{data=await get("/data/standings");}catch(e){$("dot").className="";return;}
 data.names={};for(const r of data.standings.rows)data.names[parseInt(r[1],10)]=r[2];
 version=data.version;
 if(team){try{teamDoc=await get("/data/team/"+team);}catch(e){teamDoc=null;}}
 renderStatus();renderStandings();renderWhere();renderHistory();
 if(tab==="travellers")renderTravellers();
}
function showTab(t){tab=t;for(const b of $("tabs").children)b.classList.toggle("on",b.dataset.t===t);
 for(const s of ["standings","history","travellers"])$(s).classList.toggle("hidden",s!==t);
 if(t==="travellers"&&data)renderTravellers();}
$("tabs").onclick=e=>{if(e.target.dataset.t)showTab(e.target.dataset.t);};
$("pickform").onsubmit=e=>{e.preventDefault();const v=$("pickin").value.trim();if(!data)return;
 let no=parseInt(v,10);const rows=data.standings.rows;
 if(!(no>0&&rows.some(r=>parseInt(r[1],10)===no))){const l=v.toLowerCase();const f=rows.filter(r=>r[2].toLowerCase().includes(l));no=f.length===1?parseInt(f[0][1],10):0;}
 if(!no){$("pickmsg").textContent="No single team matches \""+v+"\".";return;}
 localStorage.setItem(KEY,String(no));team=no;teamDoc=null;$("pickmsg").textContent="";refresh();};
$("change").onclick=()=>{localStorage.removeItem(KEY);team=null;teamDoc=null;$("pickin").value="";renderWhere();renderHistory();renderStandings();};
let poll=null;
function follow(){
 if(!window.EventSource){poll=setInterval(refresh,2000);return;}
 const es=new EventSource("/events");
 es.onopen=()=>{$("dot").className="on";};
 es.onmessage=e=>{$("dot").className="on";if(String(version)!==e.data)refresh();};
 es.onerror=()=>{$("dot").className="";if(es.readyState===2&&!poll){poll=setInterval(refresh,2000);}};
}
// The stream opens once the first data is shown, so that the page has finished loading by then.
load();refresh().then(()=>setTimeout(follow,3000));
</script>
</body></html>
)KV";

}  // namespace

// The name is escaped before it is put in, so characters such as < or & in it show as text in both
// the title and the heading; the rebuild that calls this passes "Live results" when the event has
// no name.
std::string livePage(const std::string& eventName) {
    // replaceAll fills both marks, the one in <title> and the one in the h1. The script later
    // overwrites both with the event or heading read from /data/standings, so this escaped name
    // shows only until the first data arrives, or for as long as it cannot be fetched.
    return app::replaceAll(kPage, "@EVENT@", app::htmlEscape(eventName));
}

}  // namespace kestrova::live
